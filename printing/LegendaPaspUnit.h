#pragma once
// "Паспорт": the editor of the sheet passport, with its text file.
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"

#include <QDialog>

#include <array>
#include <functional>

class IMessageService;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

struct TPasportServices {
    // Dialogs with a filter of "description|pattern" pairs; empty: cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter,
                          const QString& defaultExt, int& filterIndex)>
        SaveFileName;
    std::function<QString(QWidget* parent, const QString& title, const QString& filter)> OpenFileName;
    IMessageService* Messages = nullptr;
    // The legend dialog's "А&вто" for the active document.
    std::function<void(TLegendSymbols& table)> AutoDetect;
    // The legend dialog in selecting mode (ShowLegendForm by default).
    std::function<int(QWidget* parent)> SelectLegend;
    // The cell text dialog (EditTextDialog by default); true on OK.
    std::function<bool(QWidget* parent, QString& text)> EditCellText;
};

class TFormPasport : public QDialog {
    Q_OBJECT
public:
    TFormPasport(TPasportServices services, QWidget* parent = nullptr);

    TPasport PasportWorkCopy;

    void FillFrom(const TPasport& pasport);
    // The passport the editor gives on OK.
    TPasport Result() const;
    void LayoutStampGrids();

    void SavePasportFile();
    void LoadPasportFile();
    void ClearPasport();

    QPlainTextEdit* MemoName() const { return m_memoName; }
    QCheckBox* BoxLayer() const { return m_boxLayer; }
    QLineEdit* EditLayer() const { return m_editLayer; }
    QLineEdit* EditTime() const { return m_editTime; }
    QCheckBox* BoxZag() const { return m_boxZag; }
    QCheckBox* BoxUsl() const { return m_boxUsl; }
    QCheckBox* BoxLabel() const { return m_boxLabel; }
    QCheckBox* BoxSh() const { return m_boxSh; }
    QPushButton* BtnSelect() const { return m_btnSelect; }
    QLineEdit* EditIngener() const { return m_editIngener; }
    QLineEdit* EditNach() const { return m_editNach; }
    // Grid2 ... Grid5: the title block's tables 1 to 4.
    QTableWidget* Grid(int table) const { return m_grids[size_t(table)]; }
    QPushButton* BtnSetText() const { return m_btnSetText; }
    QPushButton* BtnClear() const { return m_btnClear; }
    QPushButton* BtnLoad() const { return m_btnLoad; }
    QPushButton* BtnSave() const { return m_btnSave; }
    QPushButton* BtnOK() const { return m_btnOK; }
    QPushButton* BtnCancel() const { return m_btnCancel; }
    QGroupBox* TitleGroup() const { return m_titleGroup; }
    QGroupBox* LabelGroup() const { return m_labelGroup; }
    QGroupBox* StampGroup() const { return m_stampGroup; }

private:
    void EnableGroupControls();
    void FillGrids();
    QString* CellText(int table, int row, int column);
    void CellChosen(int table, int row, int column);
    void CellEdited(int table, int row, int column);
    void EditChosenCell();
    void WarnAboutHash(const QString& text);
    void ReadError();

    TPasportServices m_services;
    bool m_filling = false;
    int m_chosenTable = -1, m_chosenRow = -1, m_chosenColumn = -1;
    QGroupBox* m_titleGroup;
    QGroupBox* m_labelGroup;
    QGroupBox* m_stampGroup;
    QPlainTextEdit* m_memoName;
    QCheckBox* m_boxLayer;
    QLineEdit* m_editLayer;
    QLineEdit* m_editTime;
    QCheckBox* m_boxZag;
    QCheckBox* m_boxUsl;
    QCheckBox* m_boxLabel;
    QCheckBox* m_boxSh;
    QPushButton* m_btnSelect;
    QLineEdit* m_editIngener;
    QLineEdit* m_editNach;
    std::array<QTableWidget*, 4> m_grids{};
    QPushButton* m_btnSetText;
    QPushButton* m_btnClear;
    QPushButton* m_btnLoad;
    QPushButton* m_btnSave;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    QPushButton* m_btnHelp;
};

// The passport changes only on OK; the legend flags a loaded file carries
// stay even after Cancel.
int EditPasport(TPasport& pasport, TPasportServices services, QWidget* parent = nullptr);

inline constexpr const char* PasportFilter = "Текстовые файлы (*.txt)|*.txt";
