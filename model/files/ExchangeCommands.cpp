/*
 * Runs the two sibling-file commands over document states. Export loads a model file and writes
 * its mine as a sibling file. Import reads a sibling file into a new state and saves it as a model
 * file. An exception from the exchange step is reported through Messages, with the text ErrorText
 * picks, and the command returns 1.
 */
#include "model/files/ExchangeCommands.h"

#include "model/base/FileErrors.h"
#include "model/base/InOutError.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/files/ImpExpKromvital.h"
#include "model/files/ModelFile.h"
#include "model/files/StateExchangeDocument.h"
#include "model/mine/MineErrors.h"

#include <exception>
#include <memory>

namespace {

// What the application's error box would say for an error of these
// operations.
QString ErrorText(const std::exception_ptr& error)
{
    // Rethrowing the captured exception lets the catch clauses choose by type. The three model
    // error types give their own Message; any other std::exception gives its what() read as UTF-8.
    try {
        std::rethrow_exception(error);
    } catch (const EInOutError& e) {
        return e.Message();
    } catch (const EFileStreamError& e) {
        return e.Message();
    } catch (const EMineError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

int ExportMdfCommand(const QString& In, const QString& Out, IMessageService& Messages)
{
    TDocumentState doc;
    // Any load result other than Loaded ends the command with 1, and no message is added here.
    if (LoadFromFile(doc, In, Messages, TSchemaScale{}) != TLoadResult::Loaded)
        return 1;
    try {
        ExportSiblingFile(doc.Mine(), Out);
    } catch (const std::exception&) {
        Messages.Error(ProgramCaption(), ErrorText(std::current_exception()));
        return 1;
    }
    return 0;
}

int ImportMdfCommand(const QString& In, const QString& Out, IMessageService& Messages)
{
    std::unique_ptr<TDocumentState> doc;
    try {
        doc = ImportSiblingFileToState(In);
    } catch (const std::exception&) {
        Messages.Error(ProgramCaption(), ErrorText(std::current_exception()));
        return 1;
    }
    // The imported state is stamped with the current format version before saving, so SaveToFile
    // writes it at that version.
    doc->SetFormatVersion(CurrentFormatVersion);
    return SaveToFile(*doc, Out, Messages) ? 0 : 1;
}
