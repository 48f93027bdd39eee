#pragma once
// The entry points the fuzzers and the corpus replay share. Each takes any
// bytes and must neither crash nor leak, whatever they hold.
#include <cstddef>
#include <cstdint>

// Makes the offscreen application the model's text measuring needs; once.
void FuzzInit(int* argc, char*** argv);

// A whole ".tnv" file; returns whether it was read.
bool FuzzModelFile(const std::uint8_t* data, std::size_t size);
// The first byte picks the format version (modulo 18), the rest is a model
// stream of that version.
bool FuzzModelStream(const std::uint8_t* data, std::size_t size);
// A whole ".rdc" file.
bool FuzzReducerFile(const std::uint8_t* data, std::size_t size);
// A whole ".pmp" pump file; what was read is evaluated and written again.
bool FuzzPumpFile(const std::uint8_t* data, std::size_t size);
// A whole sibling-program ".mdf" file imported into a fresh document.
bool FuzzMdfFile(const std::uint8_t* data, std::size_t size);
// A clipboard block: the first byte picks nodes (even) or workings (odd),
// the rest is the block pasted into a fresh mine.
bool FuzzClipboardBlock(const std::uint8_t* data, std::size_t size);
// A sheet passport text file; what was read is written again.
bool FuzzPasportFile(const std::uint8_t* data, std::size_t size);
// A whole enhanced metafile, played onto a recording canvas when it reads.
bool FuzzMetafile(const std::uint8_t* data, std::size_t size);
// A whole settings file: the program settings, the 2D colours and view
// settings and the schema window's bounds read from it, no folder it names
// created; what was read is written to a second file and read again.
bool FuzzSettingsFile(const std::uint8_t* data, std::size_t size);
// A whole ".cl" colour profile; what was read is written and read again.
bool FuzzColorProfile(const std::uint8_t* data, std::size_t size);
// The text of a request to the open-file socket: the server's parser, and
// the files it names sent again as the client builds its request, which
// must name the same files once more. Aborts when they differ.
bool FuzzDdeRequest(const std::uint8_t* data, std::size_t size);
// The same through the real client and server over a local socket: the
// first byte picks the peer (modulo 8: an execute string, a list of files
// split at NUL bytes, raw bytes, a peer that stalls mid-line, a line of about
// the largest size taken, then the first three again), the rest is what it
// sends. Aborts when the server hands on
// other files than were sent, answers wrongly, hangs, or keeps a connection
// or descriptor past the request.
bool FuzzDdeSocket(const std::uint8_t* data, std::size_t size);
// A whole ".tnv" file read, and whatever it left (a failed read too: the
// window keeps and shows that state) checked, drawn, reported and written.
bool FuzzModelUse(const std::uint8_t* data, std::size_t size);
