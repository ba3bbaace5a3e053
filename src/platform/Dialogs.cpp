#include "platform/Dialogs.h"

#include "platform/Frame.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return Frame::exists() ? Frame::instance() : nullptr;
}

class QtDialogs final : public DialogProvider {
public:
    void message(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, dialogParent());
        box.exec();
    }

    bool confirmCaution(const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, dialogParent());
        QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
        QPushButton* yes = box.addButton(QStringLiteral("Si"), QMessageBox::AcceptRole);
        box.setDefaultButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }

    QString openFile(const FileType& type, const QString& title) override
    {
        return QFileDialog::getOpenFileName(dialogParent(), title, QString(), type.filter());
    }

    QString saveFile(const FileType& type, const QString& title, const QString& suggestedName) override
    {
        return QFileDialog::getSaveFileName(dialogParent(), title, suggestedName, type.filter());
    }
};

QtDialogs g_qtDialogs;
DialogProvider* g_provider = &g_qtDialogs;

} // namespace

namespace Dialogs {

void message(const QString& text) { g_provider->message(text); }
bool confirmCaution(const QString& text) { return g_provider->confirmCaution(text); }
QString openFile(const FileType& type, const QString& title) { return g_provider->openFile(type, title); }
QString saveFile(const FileType& type, const QString& title, const QString& suggestedName)
{
    return g_provider->saveFile(type, title, suggestedName);
}
void setProvider(DialogProvider* provider) { g_provider = provider ? provider : &g_qtDialogs; }

} // namespace Dialogs

} // namespace platform
