#pragma once
// "Объединить шахты...": the mine of the active document and that of another
// open document joined into a new document.
#include "model/operations/MineMerge.h"

#include <QDialog>

class IMessageService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class IDocumentWindow;
class IFrameWindow;

class TIntegrateForm : public QDialog {
    Q_OBJECT
public:
    // The other documents are offered in the frame's order.
    TIntegrateForm(IDocumentWindow& base, const QList<IDocumentWindow*>& others, IMessageService& messages,
                   QWidget* parent = nullptr);

    IDocumentWindow& Base() const { return m_base; }
    IDocumentWindow* Joined() const;
    int DefaultUzelStart() const { return m_defaultUzelStart; }
    int DefaultBranchStart() const { return m_defaultBranchStart; }
    // What OK decided.
    const TMergeShift& Shift() const { return m_shift; }

    QLabel* BaseNameLabel() const { return m_baseName; }
    QLabel* BaseFileLabel() const { return m_baseFile; }
    QComboBox* JoinedBox() const { return m_joinedBox; }
    QLabel* JoinedFileLabel() const { return m_joinedFile; }
    QComboBox* BaseUzelBox() const { return m_baseUzels; }
    QComboBox* JoinedUzelBox() const { return m_joinedUzels; }
    // X, Y of the base and the joined reference node, then |ΔX|, |ΔY|.
    QLineEdit* ReferenceEdit(int index) const { return m_reference[index]; }
    QComboBox* UzelModeBox() const { return m_uzelMode; }
    QComboBox* BranchModeBox() const { return m_branchMode; }
    QLineEdit* UzelStartEdit() const { return m_uzelStart; }
    QLineEdit* BranchStartEdit() const { return m_branchStart; }
    QLineEdit* ShiftXEdit() const { return m_shiftX; }
    QLineEdit* ShiftYEdit() const { return m_shiftY; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The checks of OK; false while the dialog has to stay open.
    bool Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void JoinedChanged();
    void ShowReference();
    void ModeChanged(QComboBox* mode, QLineEdit* edit, int defaultStart);
    // The typed start, or false after the error with the edit focused.
    bool ReadStart(QComboBox* mode, QLineEdit* edit, int defaultStart, const TNumberSpan& span,
                   const QString& belowText, long long& start);
    bool Refuse(QLineEdit* edit, const QString& text);

    IDocumentWindow& m_base;
    QList<IDocumentWindow*> m_others;
    IMessageService& m_messages;
    int m_defaultUzelStart = 1;
    int m_defaultBranchStart = 1;
    TMergeShift m_shift;
    QLabel* m_baseName = nullptr;
    QLabel* m_baseFile = nullptr;
    QComboBox* m_joinedBox = nullptr;
    QLabel* m_joinedFile = nullptr;
    QComboBox* m_baseUzels = nullptr;
    QComboBox* m_joinedUzels = nullptr;
    QLineEdit* m_reference[6] = {};
    QComboBox* m_uzelMode = nullptr;
    QComboBox* m_branchMode = nullptr;
    QLineEdit* m_uzelStart = nullptr;
    QLineEdit* m_branchStart = nullptr;
    QLineEdit* m_shiftX = nullptr;
    QLineEdit* m_shiftY = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The new document with both mines, made active; its grids and the
// equipment panel filled. The sources do not change.
IDocumentWindow* MergeIntoNewDocument(IFrameWindow& frame, IDocumentWindow& base, IDocumentWindow& joined,
                                      const TMergeShift& shift);
// The frame's command on the active document: the refusals of opening, the
// dialog, and on OK the merge. The new document, or null.
IDocumentWindow* ShowIntegrateDialog(IFrameWindow& frame, IDocumentWindow& base);
