#pragma once
// "Условные обозначения": looks at the printed legend's entries or ticks
// them. The dialog works on a copy that goes back only on OK.
#include "model/printing/Legend.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

class TLegendForm : public QDialog {
    Q_OBJECT
public:
    // The "А&вто" choice for the active document; without one the button
    // leaves the copy as it is.
    using TAutoDetect = std::function<void(TLegendSymbols& table)>;

    TLegendForm(bool viewOnly, TAutoDetect autoDetect, QWidget* parent = nullptr);

    TLegendSymbols Copy;
    // Box1 ... Box11 in entry order.
    const std::array<QCheckBox*, LegendEntryCount>& Boxes() const { return m_boxes; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }
    QPushButton* BtnAuto() const { return m_auto; }
    QPushButton* BtnAll() const { return m_all; }

    void LegendChecksFromTable();

private:
    void BindLegendBoxes();

    bool m_viewOnly;
    TAutoDetect m_autoDetect;
    std::array<QCheckBox*, LegendEntryCount> m_boxes{};
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_auto;
    QPushButton* m_all;
};

// Modal; in selecting mode OK copies the ticks into LegendSymbols.
int ShowLegendForm(bool viewOnly, TLegendForm::TAutoDetect autoDetect = {}, QWidget* parent = nullptr);
