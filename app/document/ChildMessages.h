#pragma once
// The message panel of a document window: the list of the checks' lines
// with its popup menu, and the checks that write into it with the frame
// window's progress bar.
#include "app/document/ChildParts.h"
#include "model/base/Progress.h"
#include "model/checks/CheckMessages.h"
#include "model/checks/DocumentChecks.h"

#include <QWidget>

class QAction;
class QListView;
class QMenu;
class QToolButton;

class TChildMessagePanel : public QWidget,
                           public IChildChecks,
                           public ICheckHost,
                           public IMessageTarget,
                           public IProgress {
    Q_OBJECT
public:
    explicit TChildMessagePanel(TChildForm& form);
    ~TChildMessagePanel() override;

    TMessageList& Lines() { return m_lines; }
    TDocumentChecks& DocumentChecks() { return *m_checks; }
    QListView* MsgBox() const { return m_list; }
    QMenu* MessageMenu() const { return m_menu; }
    // actGotoSource, actGotoSchema, actClearChecks, actClearFreeNums, actClearAll.
    QAction* Action(const QString& name) const;
    // Enabling of the two go-to actions for the selected line.
    void UpdateGotoActions();

    // IChildChecks
    QWidget* Widget() override { return this; }
    void CheckTopology() override;
    void CheckWaterPipes() override;
    void FindFreeNumbers() override;
    QString IsolatedDeviceNumbers() const override;

    // ICheckHost
    void ShowTopologyPage() override;
    bool MessagePanelVisible() const override;
    void ShowMessagePanel() override;
    void SelectMessageLine(int row) override;

    // IMessageTarget
    bool GotoUzel(TUzel* node) override;
    bool GotoBranch(TBranch* working) override;
    void GotoDevice(TDevice* device) override;
    void ShowOnSchema(TMineObject* object, TMsgKind kind) override;

    // IProgress: the frame window's bar.
    void StartProgress(const QString& text, int min, int step, int max) override;
    void SetStatusText(const QString& text) override;
    void SetProgress(int position) override;
    void StepProgress(int delta) override;
    void EndProgress() override;

private:
    void PrepareRun();
    int SelectedRow() const;
    void GotoSource();
    void GotoSchema();

    TChildForm& m_form;
    TMessageList m_lines;
    std::unique_ptr<TDocumentChecks> m_checks;
    QListView* m_list = nullptr;
    QToolButton* m_smallButton = nullptr;
    QMenu* m_menu = nullptr;
    QList<QAction*> m_actions;
};
