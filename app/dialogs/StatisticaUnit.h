#pragma once
// "Информация о шахте": counts and lengths of the document's mine in a
// read-only two-column list, built anew each time the window shows.
#include <QDialog>

class IDocumentWindow;
class QPushButton;
class QTableWidget;

class TStatisticaForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatisticaForm(IDocumentWindow& document, QWidget* parent = nullptr);

    QTableWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    void Rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Both columns as wide as their widest text, the window around them.
    void FitToTexts();

    IDocumentWindow& m_document;
    QTableWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};

void ShowStatistics(IDocumentWindow& document, QWidget* parent = nullptr);
