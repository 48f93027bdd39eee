/*
 * Each command builds a fresh message list and a TDocumentChecks over the mine, runs one check and
 * returns the list's lines; nothing is kept between calls.
 */
#include "model/checks/CheckCommands.h"

#include "model/checks/CheckMessages.h"
#include "model/checks/DocumentChecks.h"

QStringList RunCheckCommand(TMine& Mine, bool UseProjectedPipes)
{
    TMessageList list;
    int busy = 0;
    TDocumentChecks checks(Mine, list, busy);
    checks.Options().ShowWarnings = true;
    checks.Options().UseProjectedPipes = UseProjectedPipes;
    checks.CheckPipeline();
    return list.Lines();
}

QStringList RunFreeNumbersCommand(TMine& Mine)
{
    TMessageList list;
    int busy = 0;
    TDocumentChecks checks(Mine, list, busy);
    checks.FindFreeNumbers();
    return list.Lines();
}
