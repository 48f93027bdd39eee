#pragma once
#include "model/settings/Config.h" // ProgramRootOf
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The program root: the program's folder with a trailing "/" less its last
// four characters, i.e. the parent of a three-letter folder such as "bin"
// ("/opt/x/bin" gives "/opt/x/"). Help/, Images/ and Schemes live there.
QString ProgramRoot(); // of QCoreApplication::applicationDirPath()

// Help context numbers travel with the widgets: a widget without one of its
// own (0) uses the nearest parent's.
void SetHelpContext(QWidget* widget, int context);
int OwnHelpContext(const QWidget* widget);
int HelpContextOf(const QWidget* widget);

// Help is the folder Help/ under the program root, opened in the desktop's
// browser: index.html holds the contents, and context N is the anchor
// "context-N" of its window's page (HelpPlaces.h).
class THelp
{
public:
    static THelp& instance();

    // Defaults: ProgramRoot(); QDesktopServices::openUrl; a warning on stderr.
    void setRoot(const QString& root) { m_root = root; }
    QString root() const;
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }
    // Receives the message to show when the help file is missing.
    void setMissingHandler(std::function<void(const QString& message)> handler)
    {
        m_missing = std::move(handler);
    }

    QString helpFile() const; // the contents page
    QString pageFile(int context) const;
    QUrl url(int context) const; // context <= 0: the contents, no anchor

    // Opens the page; false when its file is missing or the browser failed.
    bool show(int context);
    bool showContents() { return show(0); }

private:
    QString m_root;
    std::function<bool(const QUrl&)> m_opener;
    std::function<void(const QString&)> m_missing;
};

// "Файл справки %s не найден" with the full path.
QString HelpMissingText(const QString& helpFile);

// The missing help file is said in an error box of `messages` (caption
// "Тарнувель"); null goes back to the error output.
class IMessageService;
void ReportMissingHelpTo(IMessageService* messages);

bool ShowHelp(int context);
bool ShowHelpContents();
// Help for the widget's context (through its parents); false when it has none.
bool ShowHelpFor(const QWidget* widget);

// Installed on the application: F1 opens help for the focused widget's
// context, or in an open menu for the highlighted item's (else the menu's).
class THelpKeyFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
