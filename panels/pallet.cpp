#include "panels/pallet.h"


#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QMimeData>
#include <QPixmap>
#include <QSettings>

// Resources compiled into the static core library are only linked in when referenced.
static void initialiseDragResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(drag);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

struct DragPayload
{
    const char* word;
    const char* image;
};

// Indexed by DragableType; DragFlow has no entry of its own.
constexpr DragPayload payloads[] = {
    {"FUNCTION", ":/drag/function.png"},
    {nullptr, nullptr},
    {"FLOW-ENERGY", ":/drag/flow-energy.png"},
    {"FLOW-MATERIAL", ":/drag/flow-material.png"},
    {"FLOW-SIGNAL", ":/drag/flow-signal.png"},
    {"TEXTBOX", ":/drag/textbox.png"},
};

} // namespace

Pallet::Pallet(QWidget* window)
    : QWidget(nullptr)
    , m_window(window)
{
    initialiseDragResources();
    setupUi(this);

    connect(btnFunction, &QAbstractButton::pressed, this, &Pallet::functionPressed);
    connect(btnFlowEnergy, &QAbstractButton::pressed, this, &Pallet::flowEnergyPressed);
    connect(btnFlowMaterial, &QAbstractButton::pressed, this, &Pallet::flowMaterialPressed);
    connect(btnFlowSignal, &QAbstractButton::pressed, this, &Pallet::flowSignalPressed);
    connect(btnTextBox, &QAbstractButton::pressed, this, &Pallet::textboxPressed);
    connect(btnDirectoryBrowse, &QAbstractButton::pressed, this, &Pallet::directoryBrowsePressed);
    connect(listDirectory, &QListWidget::itemDoubleClicked, this, &Pallet::directoryItemDoubleClicked);

    const QSettings settings;
    if (settings.contains(QStringLiteral("modelDirectory"))) {
        editDirectory->setText(settings.value(QStringLiteral("modelDirectory")).toString());
        rebuildDirList(editDirectory->text());
    }
}

QDrag* Pallet::makeDrag(DragableType type) const
{
    if (type < DragFunction || type > DragTextBox || type == DragFlow || !m_window)
        return nullptr;
    const DragPayload& payload = payloads[type];

    auto* drag = new QDrag(m_window);
    auto* data = new QMimeData;
    data->setText(QString::fromLatin1(payload.word));
    drag->setPixmap(QPixmap(QString::fromLatin1(payload.image)));
    drag->setMimeData(data);
    return drag;
}

void Pallet::createDragable(DragableType type)
{
    // The toolkit disposes of the drag once it has run; what a drop makes is the canvas's affair.
    if (QDrag* drag = makeDrag(type))
        drag->exec(Qt::CopyAction);
}

void Pallet::dragFrom(QAbstractButton* button, DragableType type)
{
    createDragable(type);
    // The drag took the release, so the button would otherwise stay down.
    button->setDown(false);
}

void Pallet::functionPressed()
{
    dragFrom(btnFunction, DragFunction);
}

void Pallet::flowEnergyPressed()
{
    dragFrom(btnFlowEnergy, DragFlowEnergy);
}

void Pallet::flowMaterialPressed()
{
    dragFrom(btnFlowMaterial, DragFlowMaterial);
}

void Pallet::flowSignalPressed()
{
    dragFrom(btnFlowSignal, DragFlowSignal);
}

void Pallet::textboxPressed()
{
    dragFrom(btnTextBox, DragTextBox);
}

void Pallet::rebuildDirList(QString directory)
{
    if (directory.isEmpty())
        directory = editDirectory->text();

    // An empty path is the process's current folder; a missing folder lists nothing.
    QDir dir(directory);
    dir.setNameFilters({QStringLiteral("*.velmora")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);

    listDirectory->clear();
    listDirectory->addItems(dir.entryList());
}

void Pallet::directoryBrowsePressed()
{
    const QString directory =
        QFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly);
    // The dialog took the release, so the button would otherwise stay down.
    btnDirectoryBrowse->setDown(false);
    editDirectory->setText(directory);
    rebuildDirList(directory);
}

void Pallet::directoryItemDoubleClicked(QListWidgetItem* item)
{
    if (!item || !m_window)
        return;
    QString path = editDirectory->text();
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += item->text();

    emit openRequested(path);
}
