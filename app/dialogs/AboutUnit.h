#pragma once
// The about box: program name and version, and a refreshable, savable text
// about the operating system, the computer and its disks.
#include "app/dialogs/SysInfoEngine.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// What the box asks of the outside world; tests replace each part.
struct TAboutServices {
    std::function<TSysFacts()> Facts;   // facts of this machine by default
    QString ProgramFile;                // the running executable by default
    // Returns the chosen file name, or an empty string when cancelled.
    std::function<QString(QWidget* parent, const QString& filter, const QString& defaultSuffix)> SaveFileName;
    std::function<void(QWidget* parent, const QString& message)> ShowError;
};

TAboutServices DefaultAboutServices();

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr, TAboutServices services = DefaultAboutServices());

    QString ApplicationLine() const;
    QStringList MemoLines() const;

    QPushButton* OkButton() const { return FOk; }
    QPushButton* RefreshButton() const { return FRefresh; }
    QPushButton* SaveButton() const { return FSave; }

public:
    void Refresh();       // "Обновить": the whole text anew
    void SaveToFile();    // "Сохранить"

private:
    TAboutServices FServices;
    QLabel* FAppLine = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FRefresh = nullptr;
    QPushButton* FSave = nullptr;
};

// "Тарнувель 1.0 (<version>)"
QString AboutApplicationLine(const QString& versionText);

// Writes the lines as a UTF-8 text file, the old one kept on failure; false with a reason on failure.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

void ShowAboutBox(QWidget* parent = nullptr);
