/*
 * Stands in for the four libraries the shell connects to: schema windows, 3D scene, editors and
 * printing. Each is a private member that writes "Name.Method" into its owner's Calls. When the
 * call carries a document, that document is also appended to Documents. Connected hands out
 * pointers to these members in one TLibraries, so the fake must outlive whatever holds that value.
 * Only document calls add to Documents, so the two lists line up index by index only when every
 * recorded call had a document.
 */
#pragma once
// The libraries above the shell as recorders: every call leaves a line
// "Library.Method" in Calls and its document in Documents.
#include "app/ports/Libraries.h"

#include <QList>
#include <QStringList>

class TFakeLibraries {
public:
    QStringList Calls;
    QList<IDocumentWindow*> Documents;
    // What the schema answers when the frame asks whether its window is active.
    bool SchemaActive = false;

    // The pointers aim at members of this object and are valid only while it lives.
    TLibraries Connected() { return {&m_schema, &m_scene3D, &m_editors, &m_printing}; }

private:
    class TRecorder {
    public:
        // The name, read as Latin-1, becomes the prefix of every line this recorder writes.
        TRecorder(TFakeLibraries& owner, const char* name) : m_owner(owner), m_name(QString::fromLatin1(name))
        {
        }

    protected:
        // In the printing recorder, Record("Print") adds "Printing.Print" to the owner's Calls.
        void Record(const QString& call) { m_owner.Calls << m_name + u'.' + call; }
        void Record(const QString& call, IDocumentWindow& document)
        {
            // The line goes in first, then the document, so both lists grow within the same call.
            Record(call);
            m_owner.Documents << &document;
        }
        TFakeLibraries& m_owner;

    private:
        QString m_name;
    };

    // The follower part, the same for every library that has one.
    template<class Library> class TFollower : public Library, protected TRecorder {
    public:
        using TRecorder::TRecorder;
        void DocumentActivated(IDocumentWindow& d) override
        {
            Record(QStringLiteral("DocumentActivated"), d);
        }
        void DocumentClosing(IDocumentWindow& d, bool last) override
        {
            // The last flag becomes part of the text, as in "Schema.DocumentClosing last".
            Record(last ? QStringLiteral("DocumentClosing last") : QStringLiteral("DocumentClosing"), d);
        }
    };

    class TSchema : public TFollower<ISchemaWindows> {
    public:
        TSchema(TFakeLibraries& owner) : TFollower(owner, "Schema") { }
        void TechnoSchema(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("TechnoSchema"), d);
        }
        // Read on every call, so a test may change SchemaActive between calls.
        bool SchemaWindowActive() const override { return m_owner.SchemaActive; }
        void ShowOnSchema(IDocumentWindow& d, TMineObject&, TSchemaObjectKind kind) override
        {
            // The kind is recorded as its integer value; the mine object is not kept.
            Record(QStringLiteral("ShowOnSchema %1").arg(int(kind)), d);
        }
    };

    class TScene3D : public TFollower<IScene3DWindows> {
    public:
        TScene3D(TFakeLibraries& owner) : TFollower(owner, "Scene3D") { }
        void TopologySchema(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("TopologySchema"), d);
        }
        // Takes no document, so only Calls grows.
        void SettingsApplied(IFrameWindow&) override { Record(QStringLiteral("SettingsApplied")); }
    };

    class TEditors : public TFollower<IEditors> {
    public:
        TEditors(TFakeLibraries& owner) : TFollower(owner, "Editors") { }
        void EditPipe(IFrameWindow&, IDocumentWindow& d) override { Record(QStringLiteral("EditPipe"), d); }
        void AllDevices(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("AllDevices"), d);
        }
        void AddDevice(IFrameWindow&, IDocumentWindow& d) override { Record(QStringLiteral("AddDevice"), d); }
        void EditDevice(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("EditDevice"), d);
        }
        void DeleteDevice(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("DeleteDevice"), d);
        }
        void EditLayers(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("EditLayers"), d);
        }
        void EditPLF(IFrameWindow&, IDocumentWindow& d) override { Record(QStringLiteral("EditPLF"), d); }
        void Transform(IFrameWindow&, IDocumentWindow& d) override { Record(QStringLiteral("Transform"), d); }
        void BranchBreak(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("BranchBreak"), d);
        }
        void AutoSetWallWidth(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("AutoSetWallWidth"), d);
        }
        void EditDiamColors(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("EditDiamColors"), d);
        }
        void RenumDevices(IFrameWindow&, IDocumentWindow& d) override
        {
            Record(QStringLiteral("RenumDevices"), d);
        }
        // The database editors and mine integration take no document and record only their name.
        void EditPumpDB(IFrameWindow&) override { Record(QStringLiteral("EditPumpDB")); }
        void EditReducerDB(IFrameWindow&) override { Record(QStringLiteral("EditReducerDB")); }
        void MineIntegrate(IFrameWindow&) override { Record(QStringLiteral("MineIntegrate")); }
        void ShowDeviceEditor(IDocumentWindow& d, TDevice&) override
        {
            Record(QStringLiteral("ShowDeviceEditor"), d);
        }
    };

    class TPrinting : public IPrinting, protected TRecorder {
    public:
        TPrinting(TFakeLibraries& owner) : TRecorder(owner, "Printing") { }
        void Print(IFrameWindow&, IDocumentWindow& d) override { Record(QStringLiteral("Print"), d); }
    };

    // These members are declared after Calls and Documents, so those lists already exist when the
    // recorders are built with a reference to this object.
    TSchema m_schema{*this};
    TScene3D m_scene3D{*this};
    TEditors m_editors{*this};
    TPrinting m_printing{*this};
};
