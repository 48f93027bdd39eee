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
