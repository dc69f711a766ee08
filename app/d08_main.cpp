#include "app/d08_main.h"

#include "app/headless.h"
#include "app/notices.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

namespace {
const QString kWindowTitle = QStringLiteral("Velmora DA Ruvaruvi 2022");
const QString kNoticeTitle = QStringLiteral("Velmora DIZ 2019");
} // namespace

TFormD08Main::TFormD08Main()
    : m_driver(*this, *this), m_headingText(QStringLiteral(
                                  "<B>Velmora <FONT color=\"#FF0000\">DA Ruvaruvi 2022</FONT></B>"))
{
}

void TFormD08Main::FormCreate()
{
    m_driver.FormCreate();
}

void TFormD08Main::FormShow()
{
    m_driver.ConnectDatabase();
}

void TFormD08Main::AdvGlowButton1Click()
{
    m_driver.AdvGlowButton1Click();
}

void TFormD08Main::AdvGlowButton2Click()
{
    QCoreApplication::quit();
}

void TFormD08Main::AdvGlowButton5Click()
{
    if (askYesNo(QStringLiteral(
            "Přejete si aplikaci Velmora DA Ruvaruvi 2022 přepnout do servisního režimu?")))
        EnterServiceMode();
}

void TFormD08Main::EnterServiceMode()
{
    serviceMode = true;
    m_headingText = QStringLiteral("Servisní režim !!!");
}

void TFormD08Main::show()
{
    FormShow();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

void TFormD08Main::setInputText(Input field, const QString &text)
{
    (field == Input::FeeServiceNumber ? m_cisSluz : m_cena) = text;
}

QString TFormD08Main::inputText(Input field) const
{
    return field == Input::FeeServiceNumber ? m_cisSluz : m_cena;
}

void TFormD08Main::focusInput(Input field)
{
    m_focus = field;
}

void TFormD08Main::setProgressMaximum(int maximum)
{
    m_progressMaximum = maximum;
}

void TFormD08Main::setProgressPosition(int position)
{
    m_progressPosition = position;
}

void TFormD08Main::setIndicatorActive(bool active)
{
    m_indicatorActive = active;
}

void TFormD08Main::setButtonEnabled(Button button, bool enabled)
{
    m_buttonEnabled[index(button)] = enabled;
}

void TFormD08Main::setButtonCaptionColor(Button button, TColor color)
{
    m_captionColor[index(button)] = color;
}

void TFormD08Main::setStatusText(const QString &text)
{
    m_statusText = text;
}

void TFormD08Main::showNotice(int /*kind*/, const QStringList &lines)
{
    if (IsHeadless()) {
        WriteToStandardError(NoticePlainText(lines));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, kNoticeTitle, lines.join(QString()), QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void TFormD08Main::showPlainMessage(const QString &text)
{
    if (IsHeadless()) {
        WriteToStandardError(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, kWindowTitle, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TFormD08Main::processEvents()
{
    QCoreApplication::processEvents();
}

bool TFormD08Main::askYesNo(const QString &text)
{
    if (IsHeadless()) {
        WriteToStandardError(text);
        return false;
    }
    return QMessageBox::warning(nullptr, kWindowTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
