#pragma once
// The libraries above the shell as recorders: every call leaves a line
// "Library.Method" in Calls and its document in FrameDocuments or
// ChildDocuments.
#include "app/frame/Libraries.h"

#include <QList>
#include <QStringList>

class TFakeLibraries {
public:
    QStringList Calls;
    QList<IFrameDocument*> FrameDocuments;
    QList<TChildForm*> ChildDocuments;
    // What the schema answers when the frame asks whether its window is active.
    bool SchemaActive = false;

    TLibraries Connected() { return {&m_schema, &m_scene3D, &m_editors, &m_printing}; }

private:
    class TRecorder {
    public:
        TRecorder(TFakeLibraries& owner, const char* name) : m_owner(owner), m_name(QString::fromLatin1(name))
        {
        }

    protected:
        void Record(const QString& call) { m_owner.Calls << m_name + u'.' + call; }
        void Record(const QString& call, IFrameDocument& document)
        {
            Record(call);
            m_owner.FrameDocuments << &document;
        }
        void Record(const QString& call, TChildForm& document)
        {
            Record(call);
            m_owner.ChildDocuments << &document;
        }
        TFakeLibraries& m_owner;

    private:
        QString m_name;
    };

    // The follower part, the same for every library that has one.
    template<class Library> class TFollower : public Library, protected TRecorder {
    public:
        using TRecorder::TRecorder;
        void DocumentActivated(TChildForm& d) override { Record(QStringLiteral("DocumentActivated"), d); }
        void DocumentClosing(TChildForm& d, bool last) override
        {
            Record(last ? QStringLiteral("DocumentClosing last") : QStringLiteral("DocumentClosing"), d);
        }
    };

    class TSchema : public TFollower<ISchemaWindows> {
    public:
        TSchema(TFakeLibraries& owner) : TFollower(owner, "Schema") { }
        void TechnoSchema(TMainForm&, IFrameDocument& d) override
        {
            Record(QStringLiteral("TechnoSchema"), d);
        }
        bool SchemaWindowActive() const override { return m_owner.SchemaActive; }
        void ShowOnSchema(TChildForm& d, TMineObject&, int kind) override
        {
            Record(QStringLiteral("ShowOnSchema %1").arg(kind), d);
        }
    };

    class TScene3D : public TFollower<IScene3DWindows> {
    public:
        TScene3D(TFakeLibraries& owner) : TFollower(owner, "Scene3D") { }
        void TopologySchema(TMainForm&, IFrameDocument& d) override
        {
            Record(QStringLiteral("TopologySchema"), d);
        }
        void SettingsApplied(TMainForm&) override { Record(QStringLiteral("SettingsApplied")); }
    };

    class TEditors : public TFollower<IEditors> {
    public:
        TEditors(TFakeLibraries& owner) : TFollower(owner, "Editors") { }
        void EditPipe(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("EditPipe"), d); }
        void AllDevices(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("AllDevices"), d); }
        void AddDevice(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("AddDevice"), d); }
        void EditDevice(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("EditDevice"), d); }
        void DeleteDevice(TMainForm&, IFrameDocument& d) override
        {
            Record(QStringLiteral("DeleteDevice"), d);
        }
        void EditLayers(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("EditLayers"), d); }
        void EditPLF(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("EditPLF"), d); }
        void Transform(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("Transform"), d); }
        void BranchBreak(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("BranchBreak"), d); }
        void AutoSetWallWidth(TMainForm&, IFrameDocument& d) override
        {
            Record(QStringLiteral("AutoSetWallWidth"), d);
        }
        void EditDiamColors(TMainForm&, IFrameDocument& d) override
        {
            Record(QStringLiteral("EditDiamColors"), d);
        }
        void RenumDevices(TMainForm&, IFrameDocument& d) override
        {
            Record(QStringLiteral("RenumDevices"), d);
        }
        void EditPumpDB(TMainForm&) override { Record(QStringLiteral("EditPumpDB")); }
        void EditReducerDB(TMainForm&) override { Record(QStringLiteral("EditReducerDB")); }
        void MineIntegrate(TMainForm&) override { Record(QStringLiteral("MineIntegrate")); }
        void ShowDeviceEditor(TChildForm& d, TDevice&) override
        {
            Record(QStringLiteral("ShowDeviceEditor"), d);
        }
    };

    class TPrinting : public IPrinting, protected TRecorder {
    public:
        TPrinting(TFakeLibraries& owner) : TRecorder(owner, "Printing") { }
        void Print(TMainForm&, IFrameDocument& d) override { Record(QStringLiteral("Print"), d); }
    };

    TSchema m_schema{*this};
    TScene3D m_scene3D{*this};
    TEditors m_editors{*this};
    TPrinting m_printing{*this};
};
