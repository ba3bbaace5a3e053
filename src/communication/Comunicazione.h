#pragma once

#include "app/WorkingWindow.h"
#include "communication/Archive.h"

#include <memory>

class QLabel;
class QPushButton;

namespace platform {
class ListBox;
class PopupMenu;
class TabPanel;
class TextField;
} // namespace platform

// The communication editor: the general data of one communication on the first tab, and on
// the second the places of business included and the daily takings of each place.
//
// It works on the archive, taxpayer, month and year that the application object named when it
// was created, and keeps them: a later "Nuova" or "Apri..." cannot redirect it.
class Comunicazione : public WorkingWindow {
    Q_OBJECT
public:
    static Comunicazione* instance();
    // Before another communication is started or opened: when an editor is open already (it can
    // be, behind the about window), it comes to the front and the user is told to close it
    // first, so that no one believes the new file is the one on screen. True when none is open.
    static bool noneOpen();

    platform::TabPanel* TabPanel1;
    QLabel* StaticText1;
    platform::PopupMenu* pmContrib;
    QLabel* StaticText2;
    platform::PopupMenu* pmTipo;
    QLabel* stData;
    platform::TextField* efData;
    QLabel* stProt;
    platform::TextField* efProtSost;
    QLabel* stPeriodo;
    platform::PopupMenu* pmMese;
    platform::PopupMenu* pmAnno;
    QLabel* StaticText3;
    platform::PopupMenu* pmIntermed;
    QLabel* stImpegno;
    platform::PopupMenu* pmImpegno;
    QLabel* stDataImp;
    platform::TextField* efDataImp;
    platform::ListBox* lbLuoghi;
    platform::ListBox* lbDettaglio;
    QPushButton* PushButton1;
    QPushButton* PushButton2;

    void TabPanel1_Change();
    void pmContrib_Open();
    void pmTipo_Change();
    void pmMese_Open();
    void pmAnno_Open();
    void pmIntermed_Open();
    void pmIntermed_Change();
    void lbLuoghi_Open();
    void lbLuoghi_CellAction(int row, int column);
    void lbLuoghi_Change();
    void lbDettaglio_Open();
    void lbDettaglio_CellGotFocus(int row, int column);
    bool lbDettaglio_CellKeyDown(int row, int column, const QString& key);
    void lbDettaglio_CellAction(int row, int column);
    void PushButton1_Action();
    void PushButton2_Action();

    // The archive's database error box, naming the archive file: for the archive's last failing
    // call, or for a read of it that failed.
    void DisplayDatabaseErrorComun();
    void DisplayDatabaseErrorComun(const platform::DatabaseFailure& failure);

    // The archive in use: none until the window's open event has opened or created it.
    std::unique_ptr<communication::Archive> dbComun;

protected:
    void openControls() override;
    void Event_Open() override;
    void Event_Close() override;
    bool Event_CancelClose() override;

private:
    friend Comunicazione* platform::instanceOf<Comunicazione>();
    Comunicazione();

    bool CreateDatabaseFileComun();
    void loadHeader(const communication::StoredHeader& header);
    bool Controllaerrori();
    bool AggiornaLuoghi();
    bool AggiornaDettaglio(qint64 idLuogo);
    void CaricaDettaglio(qint64 idLuogo);
    void riempigiorni();
    bool ControllaerroriDettaglio();

    // Rebuilds the grid for the place of `row`: its month, its stored days, shown or hidden by
    // its box, the ventilation column by the registry.
    void showPlace(int row);
    // Before the grid's unsaved edits would be dropped: the user saves them, drops them or
    // stays. False when the edits must stay where they are.
    bool settleUnsavedDays();
    // The places list's text of the place whose days the grid holds.
    QString gridPlaceText() const;
    // Writes the header row at closing; false keeps the editor open.
    bool storeHeader();
    void abandonOpening(const QString& message);
    // Tells the user, once, that the intermediary registry could not be read, and `consequence`
    // for the communication (by default, that the intermediary popup lists none).
    void tellUnreadIntermediaries(const QString& consequence = QString());

    std::vector<communication::DayRow> gridDays() const;
    void showDays(const std::vector<communication::DayRow>& days);
    // The general data as the header row stores them.
    communication::GeneralData generalData() const;
    // The taxpayer the editor shows (the taxpayer popup has its row).
    communication::TaxpayerRef shownTaxpayer() const;
    // The places list as the archive stores it.
    std::vector<communication::IncludedPlace> listedPlaces() const;
    // Shows `year` in the year popup, adding its row when the popup has none.
    void showYear(const QString& year);
    // Ticks each listed place as the archive stores it, by its first row; a place it does not
    // hold yet stays ticked. False, the archive's error shown, when its places cannot be read.
    bool showStoredMarks();
    // Each of `ids` with the text the places list shows for it, empty for a place it does not list.
    std::vector<std::pair<qint64, QString>> namedPlaces(const std::vector<qint64>& ids) const;

    // What the editor works on, fixed when it opens.
    QString m_archiveFile;
    QString m_taxpayerCode;
    int m_month = 0;
    int m_year = 0;
    // The year as stored (or handed over), written back as it is.
    QString m_yearText;
    // An intermediary the archive names that the registry no longer holds, with the commitment
    // stored with it: written back as loaded unless the user chooses another row.
    struct KeptIntermediary {
        QString code;
        int commitment = -1;
        QString commitmentDate;
    };
    std::optional<KeptIntermediary> m_keptIntermediary;
    // Why the taxpayer registry could not be read, or was found damaged, when the taxpayer popup
    // and the places list were filled; nothing when it was read. The editor then does not open.
    std::optional<files::FileFault> m_registryFailure;
    // Why the intermediary registry could not be read, or was found damaged, when the
    // intermediary popup was filled (it tells a stored intermediary the registry no longer holds
    // from one the editor could not look up); nothing when it was read, or once the user was told.
    std::optional<files::FileFault> m_intermediariesFailure;
    // A stored kind that the kind popup has no row for: written back as loaded unless the user
    // chooses a row.
    std::optional<int> m_keptKind;

    // The place whose days the grid holds (its list row and id), and whether the grid holds
    // edits that are neither saved nor loaded.
    int m_gridRow = -1;
    qint64 m_gridPlace = 0;
    bool m_gridEdited = false;
    // Whether the place's stored days could not be read when the grid was filled: it then shows
    // a fresh month, which is not saved over them.
    bool m_gridUnread = false;
    // Set while code puts the places list back as it was, so its handlers stay quiet.
    bool m_restoring = false;
    // The editor gave up while opening: nothing to check or write at its close.
    bool m_abandoned = false;
};
