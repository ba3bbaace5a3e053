/*
 * Builds the about window and supplies its picture. The constructor lays out the picture well, two
 * centred lines and an OK button wired to close the window. openControls appends the version to
 * the first line, and Event_Open puts the picture into the well. The picture itself comes from
 * quorvelo, which loads it lazily and keeps it for the run.
 */
#include "app/Info.h"

#include "app/App.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {
// Made on first use: a pixmap cannot exist before the application object.
std::unique_ptr<QPixmap> g_picture;

// Each line spans 385 pixels from x 20, so in the 425-pixel window it leaves 20 pixels on either
// side and stays centred.
QLabel* centredLine(QWidget* parent, const QString& name, const QString& text, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(20, top, 385, 20);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}
} // namespace

QPixmap quorvelo()
{
    if (!g_picture)
        g_picture = std::make_unique<QPixmap>();
    // A loaded picture is returned at once. A null one is tried again on each call, so a picture
    // put in the resources folder later is still found.
    if (!g_picture->isNull())
        return *g_picture;
    const QDir resources(App::instance().programFolder().resourcesFolder());
    if (resources.exists())
        g_picture->load(resources.filePath(QStringLiteral("quorvelo.jpg")), "JPG");
    return *g_picture;
}

void resetQuorvelo() { g_picture.reset(); }

Info* Info::instance() { return platform::instanceOf<Info>(); }

Info::Info() : platform::Window(QStringLiteral("Info su Quorvel"), 425, 442, Kind::MovableModal)
{
    ImageWell1 = new QLabel(this);
    ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    ImageWell1->setGeometry(0, 0, 425, 290);
    ImageWell1->setAlignment(Qt::AlignCenter);
    StaticText1 = centredLine(this, QStringLiteral("StaticText1"), QStringLiteral("Versione"), 302);
    StaticText2 = centredLine(this, QStringLiteral("StaticText2"),
                              QStringLiteral("Comunicazione telematica dei corrispettivi giornalieri"), 326);
    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(172, 400, 80, 22);
    setDefaultButton(PushButton1);
    connect(PushButton1, &QPushButton::clicked, this, &Info::PushButton1_Action);
}

void Info::openControls() { StaticText1_Open(); }

void Info::StaticText1_Open() { StaticText1->setText(StaticText1->text() + QStringLiteral(" ") + QStringLiteral(QUORVEL_VERSION)); }

void Info::Event_Open() { ImageWell1->setPixmap(quorvelo()); }

void Info::PushButton1_Action() { Close(); }
