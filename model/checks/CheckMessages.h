#pragma once
// The document's message list: numbered error and warning lines of the
// checks and the lines of the free-number search, each with a small object
// naming the node, working or device it is about, so that the user can jump
// from a line to its object. The list is a Qt list model, painted by a view
// that shows only visible rows.
#include "model/mine/ObjectLife.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TMine;
class TMineObject;
class TUzel;
class TBranch;
class TDevice;
class IMessageService;

// What a line is about.
enum TMsgKind : unsigned char {
    mkNone = 0,
    mkUzel = 1,
    mkBranch = 2,
    mkDevice = 3,
    mkGasDevice = 4, // a device on a gas pipe
};

class TCustomMsg {
public:
    virtual ~TCustomMsg() = default;
    // The class name, as the wrong-class error names it.
    virtual const char* ClassName() const = 0;

    int Number = -1;             // the object's number when the line was written
    unsigned char Kind = mkNone;
    TMineObjectRef Obj;          // null when none or freed since

protected:
    TCustomMsg() = default;
    // Throws EMineError "<class>: Передан неверный класс" for an object that
    // is neither a node, a working nor a device.
    void Bind(TMineObject* Object);
};

// A line written by a check.
class TCheckMsg : public TCustomMsg {
public:
    explicit TCheckMsg(TMineObject* Object);
    const char* ClassName() const override { return "TCheckMsg"; }
};

// A line written by the free-number search.
class TFreeNumsMsg : public TCustomMsg {
public:
    TFreeNumsMsg(TMineObject* Object, int FirstFree);
    const char* ClassName() const override { return "TFreeNumsMsg"; }

    int FirstFree = -1;
};

// Where the go-to commands of the list land: the document window.
class IMessageTarget {
public:
    virtual ~IMessageTarget() = default;
    // The node or working becomes the current row of its grid (switching the
    // grid's filter to all objects when needed); false when not found.
    virtual bool GotoUzel(TUzel* Node) = 0;
    virtual bool GotoBranch(TBranch* Working) = 0;
    // Its working and result rows, then the device editor.
    virtual void GotoDevice(TDevice* Device) = 0;
    // The 2D schema is shown for the document; the object is centred and
    // blinks.
    virtual void ShowOnSchema(TMineObject* Object, TMsgKind Kind) = 0;
};

class TMessageList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TMessageList(QObject* Parent = nullptr);
    ~TMessageList() override;

    // Qt model: one row per line (display and tool-tip roles: its text).
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

    int Count() const { return int(m_lines.size()); }
    const QString& Line(int Row) const { return m_lines.at(Row).Text; }
    // Null outside the list.
    const TCustomMsg* Message(int Row) const;
    QStringList Lines() const;

    // Errors and warnings written since the check lines were last cleared.
    int ErrorCount() const { return m_errorCount; }
    int WarningCount() const { return m_warningCount; }

    // "> [Ошибка N]: " and the text; the line is about Obj (may be null).
    void AddError(const QString& Text, TMineObject* Obj = nullptr);
    // "> [Предупреждение N]: " and the text.
    void AddWarning(const QString& Text, TMineObject* Obj = nullptr);
    // A plain check line (section headers, with no object).
    void AddCheckLine(const QString& Text, TMineObject* Obj = nullptr);
    // Passed: "Ok" goes onto the last line (the section's header); otherwise
    // an empty check line separates the section from what follows.
    void CloseCheckSection(bool Passed);
    void AddFreeNumberLine(const QString& Text, TMineObject* Obj, int FirstFree);
    // Appends Suffix to the last line.
    void AppendToLastLine(const QString& Suffix);

    // Removes every check line and zeroes both counters.
    void ClearCheckMessages();
    // Removes every free-number line.
    void ClearFreeNumberMessages();
    // Both, in this order.
    void ClearAll();

    // While updates are open, new lines are kept back from the views and
    // announced in one step when the last update closes.
    void BeginUpdate();
    void EndUpdate();

    // The go-to commands are enabled on a line about a node, a working or a
    // device.
    bool CanGoto(int Row) const;
    // The object of the line in the grids; a box "Сообщение" says when it is
    // not found.
    void GotoSource(int Row, const TMine& Mine, IMessageTarget& Target,
                    IMessageService& Messages) const;
    // The object with the line's number on the 2D schema; nothing when there
    // is none.
    void GotoSchema(int Row, const TMine& Mine, IMessageTarget& Target) const;

private:
    struct TLine {
        QString Text;
        std::unique_ptr<TCustomMsg> Msg;
    };
    void Append(QString Text, std::unique_ptr<TCustomMsg> Msg);
    void Flush();
    template <class T> void RemoveLinesOf();

    std::vector<TLine> m_lines;
    int m_shown = 0; // rows announced to the views
    int m_updateDepth = 0;
    int m_errorCount = 0;
    int m_warningCount = 0;
};

// Keeps the list's update open for a scope.
class TMessageUpdate {
public:
    explicit TMessageUpdate(TMessageList& List) : m_list(List) { m_list.BeginUpdate(); }
    ~TMessageUpdate() { m_list.EndUpdate(); }
    TMessageUpdate(const TMessageUpdate&) = delete;
    TMessageUpdate& operator=(const TMessageUpdate&) = delete;

private:
    TMessageList& m_list;
};
