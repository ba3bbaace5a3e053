#include "platform/Dialogs.h"

#include "platform/Frame.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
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

    SaveAnswer askToSave(const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, dialogParent());
        QPushButton* save = box.addButton(QStringLiteral("Salva"), QMessageBox::AcceptRole);
        QPushButton* dontSave = box.addButton(QStringLiteral("Non salvare"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save)
            return SaveAnswer::Save;
        return box.clickedButton() == dontSave ? SaveAnswer::DontSave : SaveAnswer::Cancel;
    }

    QString openFile(const FileType& type, const QString& title) override
    {
        return QFileDialog::getOpenFileName(dialogParent(), title, QString(), type.filter());
    }

    QString saveFile(const FileType& type, const QString& title, const QString& suggestedName) override
    {
        QFileDialog dialog(dialogParent(), title, suggestedName, type.filter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog puts the extension to a name typed without any dot before it asks whether
        // to replace an existing file, so that it asks about the file that will be written. A
        // name with a dot comes back as typed; Dialogs::saveFile extends it and asks itself.
        // The suggested name may also be a full path, which opens the dialog in its folder.
        dialog.setDefaultSuffix(type.Extensions.mid(type.Extensions.startsWith(QLatin1Char('.')) ? 1 : 0));
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    }
};

QtDialogs g_qtDialogs;
DialogProvider* g_provider = &g_qtDialogs;

} // namespace

namespace Dialogs {

void message(const QString& text) { g_provider->message(text); }
bool confirmCaution(const QString& text) { return g_provider->confirmCaution(text); }
SaveAnswer askToSave(const QString& text) { return g_provider->askToSave(text); }
QString openFile(const FileType& type, const QString& title) { return g_provider->openFile(type, title); }
QString saveFile(const FileType& type, const QString& title, const QString& suggestedName)
{
    QString offered = suggestedName;
    for (;;) {
        const QString chosen = g_provider->saveFile(type, title, offered);
        if (chosen.isEmpty() || type.Extensions.isEmpty() || chosen.endsWith(type.Extensions, Qt::CaseInsensitive))
            return chosen;
        // The dialog asked about replacing the name it returned, not about the one with the
        // extension that is written in the end; when that one exists, the question is ours.
        const QString path = chosen + type.Extensions;
        if (!QFileInfo::exists(path)
            || g_provider->confirmCaution(QStringLiteral("Il file «%1» esiste già. Sostituirlo?").arg(QFileInfo(path).fileName())))
            return path;
        // "No": the dialog again, on the name just chosen, as the dialog itself does after a "No".
        offered = chosen;
    }
}
void setProvider(DialogProvider* provider) { g_provider = provider ? provider : &g_qtDialogs; }

} // namespace Dialogs

} // namespace platform
