/*
 * Builds the dialog that edits one text, and the EditTextDialog helper around it. The memo holds
 * LF line ends while callers get CR LF: EditTextDialog turns CR LF into LF before showing, and
 * Text joins the lines back with CR LF. OK goes through the overridden accept, which asks the
 * optional AcceptText callback and keeps the dialog open on a false answer.
 */
#include "printing/SetTextUnit.h"

#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormSetText::TFormSetText(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_group(new QGroupBox(this)),
      m_memo(new QPlainTextEdit(m_group)), m_ok(new QPushButton(QStringLiteral("&ОК"), this)),
      m_cancel(new QPushButton(QStringLiteral("О&тмена"), this))
{
    setObjectName(QStringLiteral("FormSetText"));
    SetHelpContext(this, HelpContexts::PassportText);
    m_memo->setObjectName(QStringLiteral("Memo"));
    // With no wrapping, each memo line becomes exactly one line of the returned text.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_memo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 220);
}

QString TFormSetText::Text() const
{
    // Example: a memo holding "a\nb" gives "a\r\nb"; an empty memo splits into one empty line and
    // gives an empty string.
    return m_memo->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

void TFormSetText::accept()
{
    // AcceptText is checked against the converted CR LF text, the same text EditTextDialog writes
    // back.
    if (AcceptText && !AcceptText(Text()))
        return;
    QDialog::accept();
}

int EditTextDialog(const QString& caption, const QString& groupCaption, QString& text, QWidget* parent,
                   std::function<bool(const QString& text)> acceptText)
{
    TFormSetText form(parent);
    form.setWindowTitle(caption);
    form.GroupBox()->setTitle(groupCaption);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    form.Memo()->setPlainText(shown);
    form.AcceptText = std::move(acceptText);
    const int result = form.exec();
    if (result == QDialog::Accepted)
        text = form.Text();
    return result;
}
