#pragma once
// Generated mines: the sample mine shipped with the program, and large
// regular mines for benchmarks and stress tests. Everything is built through
// the model's public constructors and setters, so a generated mine is what a
// user could have entered.
#include "model/files/ModelFile.h"

#include <cstdint>

class TMine;
class TDocumentState;

// A three-level mine with two shafts, crosscuts, drifts, longwalls, an incline
// and a decline, its fire-fighting pipe with equipment, a degassing pipe,
// seams, plan positions and text blocks. Mine must be empty (else
// std::logic_error); afterwards it is unmodified. Always the same mine.
void GenerateDemoMine(TMine& Mine);

// Exactly Workings workings (at least 1) on a regular grid of levels, rows of
// drifts and crosscuts joining them, below one shaft; the coordinates'
// small irregularities and the equipment follow from Seed. Nodes are numbered
// 1..N, workings 1..Workings, devices from the next thousand above N.
void GenerateLargeMine(TMine& Mine, int Workings, std::uint32_t Seed);

// The mine plus what its document keeps: every working in the schema draw
// list (lower workings first), the schema offsets, format 1.17, unmodified.
void GenerateDemoDocument(TDocumentState& Doc);
void GenerateLargeDocument(TDocumentState& Doc, int Workings, std::uint32_t Seed);

// The scale the generated schema points are placed for (the default one).
TSchemaScale GeneratorScale();

// Fills the draw list of a document whose list is empty, by increasing
// mean elevation of the working (ties in list order), and sets the offsets
// as reading the file would.
void FinishGeneratedDocument(TDocumentState& Doc);
// What the schema changes when it shows the document, done beforehand; the
// document stays unmodified.
void NormaliseForSchema(TDocumentState& Doc);
