#pragma once
// The check commands of the frame window without any window, for tools and
// tests: each runs on a mine as a document would and returns the lines of
// the message list as the list shows them.
#include <QStringList>

class TMine;

// "Проверить трубопровод": the topology and device-number checks, then the
// pipe, with warnings on.
QStringList RunCheckCommand(TMine& Mine, bool UseProjectedPipes);
// "Свободные номера".
QStringList RunFreeNumbersCommand(TMine& Mine);
