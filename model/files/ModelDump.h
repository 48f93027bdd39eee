#pragma once
// Every stored field of a document, one object a line, in a stable text
// form (for tests, diffs and the command-line tool).
#include <QString>

class TDocumentState;

QString DumpDocument(const TDocumentState& doc);
