#pragma once
// "Анализ результатов": the analysis messages of the active document's
// calculation results, each able to lead to the device it is about. One
// window for the whole run, created hidden at start-up.
#include "model/results/ResultLists.h"

#include <QListWidget>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class IMessageService;
class IDocumentWindow;
class QPushButton;
class TDevice;

struct TAnalizeServices {
    IMessageService* Messages = nullptr; // the program's boxes by default
    // The save dialog (see ChooseSaveFileName); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter,
                          const QString& defaultExt, int& filterIndex)>
        SaveFileName;
    // The 2D schema window shown for the document.
    std::function<void(IDocumentWindow& document)> ShowSchema;
    // Centres the 2D schema on the device and lets it blink; nothing while
    // there is no schema window.
    std::function<void(TDevice* device)> ShowDeviceOnSchema;
    std::function<void(int context)> ShowHelp;
};

// Items word-wrapped from x = 25 to 10 pixels short of the right edge, a
// small picture in front.
class TAnalysisItemDelegate : public QStyledItemDelegate {
public:
    explicit TAnalysisItemDelegate(QListWidget* list) : QStyledItemDelegate(list), m_list(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The text rectangle of an item of the list whose row starts at `top`.
    QRect TextRect(int top, int right) const;

private:
    QListWidget* m_list;
};

class TAnalizeForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContext = 146;
    static constexpr int MinWidth = 220;
    static constexpr int MinHeight = 100;

    explicit TAnalizeForm(TAnalizeServices services = {}, QWidget* parent = nullptr);

    IDocumentWindow* Document() const { return m_document; }
    // Binds another document and shows a copy of its messages; the same
    // document again changes nothing.
    void SetDocument(IDocumentWindow* document);
    // Takes the bound document's messages afresh (after its results went).
    void Refresh();

    QListWidget* MessageList() const { return m_list; }
    QPushButton* TableButton() const { return m_toTable; }
    QPushButton* SchemaButton() const { return m_toSchema; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* HelpButton() const { return m_help; }

    // Tag 1 "В таблицу", 2 "На схему".
    void Jump(int tag);
    void SaveToFile();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowError(const QString& text);

    TAnalizeServices m_services;
    IDocumentWindow* m_document = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_toTable = nullptr;
    QPushButton* m_toSchema = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_help = nullptr;
};

// The window of the run; null until start-up creates it.
extern TAnalizeForm* AnalizeForm;
