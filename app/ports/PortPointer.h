#pragma once
// A document or frame window held by a window that may outlive it: null
// once the port's widget is gone.
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"

#include <QPointer>
#include <QWidget>

inline QWidget* PortWidget(IDocumentWindow& document)
{
    return document.DialogParent();
}
inline QWidget* PortWidget(IFrameWindow& frame)
{
    return frame.FrameWidget();
}

template<class Port> class TPortPointer {
public:
    TPortPointer() = default;
    TPortPointer(Port* port) : m_port(port), m_widget(port ? PortWidget(*port) : nullptr) { }

    Port* data() const { return m_widget ? m_port : nullptr; }
    operator Port*() const { return data(); }
    Port* operator->() const { return data(); }
    Port& operator*() const { return *data(); }

private:
    Port* m_port = nullptr;
    QPointer<QWidget> m_widget;
};

using TDocumentPointer = TPortPointer<IDocumentWindow>;
using TFramePointer = TPortPointer<IFrameWindow>;
