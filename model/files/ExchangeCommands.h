#pragma once
// The sibling-file exchange as commands of the model-file tool:
//   export-mdf IN.tnv OUT.mdf   reads a model file, writes its mine's topology
//   import-mdf IN.mdf OUT.tnv   imports a sibling file, saves it as 1.17
// Every failure goes to Messages as the program would show it; the result
// is the exit code: 0 done, 1 failed.
#include <QString>

class IMessageService;

int ExportMdfCommand(const QString& In, const QString& Out, IMessageService& Messages);
int ImportMdfCommand(const QString& In, const QString& Out, IMessageService& Messages);
