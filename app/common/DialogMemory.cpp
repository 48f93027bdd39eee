#include "app/common/DialogMemory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

int TDialogMemory::Page(int PageCount) const
{
    return std::clamp(m_page, 0, std::max(0, PageCount - 1));
}

void TDialogMemory::RestoreBounds(QWidget* Dialog) const
{
    if (m_bounds.isValid()) {
        Dialog->setGeometry(m_bounds);
        return;
    }
    Dialog->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = Dialog->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        Dialog->move(r.topLeft());
    }
}

void TDialogMemory::Keep(const QWidget* Dialog, int Page)
{
    m_bounds = Dialog->geometry();
    m_page = Page;
}
