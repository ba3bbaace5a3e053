#include "export/RecordWriters.h"

#include "export/ExportChecks.h"
#include "export/Formatters.h"
#include "export/RecordStream.h"
#include "platform/Database.h"
#include "platform/Dates.h"

#include <array>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;
using Module1::CampoAN;
using Module1::CampoNUposiz;
using Module1::fitAN;
using Module1::fitNUnoposiz;
using Module1::fitNUposiz;
using platform::Database;
using platform::RecordSet;
using telematic::DayRow;
using telematic::PlaceLookup;
using telematic::PlaceRow;
using telematic::RecordStream;

namespace telematic {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int number(const char* digits, int length)
{
    int value = 0;
    for (int i = 0; i < length; ++i)
        value = value * 10 + (digits[i] - '0');
    return value;
}

} // namespace

std::optional<QDate> storedDay(QByteArrayView utf8)
{
    const char* t = utf8.data();
    const bool canonical = utf8.size() == 10 && t[4] == '-' && t[7] == '-' && isAsciiDigit(t[0])
        && isAsciiDigit(t[1]) && isAsciiDigit(t[2]) && isAsciiDigit(t[3]) && isAsciiDigit(t[5])
        && isAsciiDigit(t[6]) && isAsciiDigit(t[8]) && isAsciiDigit(t[9]);
    if (!canonical)
        return std::nullopt;
    return QDate(number(t, 4), number(t + 5, 2), number(t + 8, 2));
}

namespace {

// PlaceRow's columns by name.
struct PlaceColumn {
    QString name;
    QString PlaceRow::*text;
};

const std::array<PlaceColumn, 10>& placeColumns()
{
    static const std::array<PlaceColumn, 10> columns{{
        {u"ProvCCIAA"_s, &PlaceRow::ProvCCIAA},
        {u"NumREA"_s, &PlaceRow::NumREA},
        {u"ProgrREA"_s, &PlaceRow::ProgrREA},
        {u"AssIDREA"_s, &PlaceRow::AssIDREA},
        {u"NumProvCCIAA"_s, &PlaceRow::NumProvCCIAA},
        {u"Comune"_s, &PlaceRow::Comune},
        {u"Prov"_s, &PlaceRow::Prov},
        {u"Indirizzo"_s, &PlaceRow::Indirizzo},
        {u"Eccez"_s, &PlaceRow::Eccez},
        {u"Ventilaz"_s, &PlaceRow::Ventilaz},
    }};
    return columns;
}

} // namespace

QString PlaceRow::fieldText(QStringView column) const
{
    for (const PlaceColumn& known : placeColumns())
        if (column.compare(known.name, Qt::CaseInsensitive) == 0)
            return this->*known.text;
    return QString();
}

// The taxpayer id is matched as the decimal text that Luoghi.IDContrib holds, the place id as
// the integer ROWID.
PlaceLookup::PlaceLookup(Database& dbContrib)
    : m_db(dbContrib), m_query(dbContrib, u"SELECT * FROM Luoghi WHERE IDContrib=? AND ROWID=?"_s)
{
}

platform::Result<const PlaceRow*> PlaceLookup::find(qint64 idLuogo, qint64 idContrib)
{
    if (m_place && idLuogo == m_idLuogo && idContrib == m_idContrib)
        return &*m_place;
    m_place.reset();
    m_idLuogo = idLuogo;
    m_idContrib = idContrib;
    auto rows = m_query.read({QString::number(idContrib), idLuogo});
    if (!rows)
        return m_db.failure();
    if (!rows->next()) {
        if (rows->failed())
            return m_db.failure();
        return static_cast<const PlaceRow*>(nullptr);
    }
    if (m_columns.empty())
        for (const PlaceColumn& column : placeColumns())
            m_columns.push_back(rows->column(column.name));
    PlaceRow& place = m_place.emplace();
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] >= 0)
            place.*placeColumns()[i].text = rows->text(m_columns[i]);
    return &place;
}

const std::array<AmountColumn, kAmountColumnCount>& amountColumns()
{
    static const std::array<AmountColumn, kAmountColumnCount> columns{{
        {u"ImpVV"_s, &DayRow::ImpVV, "VV"_L1},
        {u"Imp04"_s, &DayRow::Imp04, "04"_L1},
        {u"Imp10"_s, &DayRow::Imp10, "10"_L1},
        {u"Imp20"_s, &DayRow::Imp20, {}},
        {u"ImpNI"_s, &DayRow::ImpNI, "NI"_L1},
        {u"ImpES"_s, &DayRow::ImpES, "ES"_L1},
        {u"ImpRP"_s, &DayRow::ImpRP, "RP"_L1},
    }};
    return columns;
}

std::span<const AmountColumn> writtenAmountColumns(bool ventilation)
{
    return std::span(amountColumns()).subspan(ventilation ? 0 : 1);
}

Period periodOf(const RecordSet& record0)
{
    const QDate first(static_cast<int>(record0.fieldInteger(u"Anno"_s)),
                      static_cast<int>(record0.fieldInteger(u"Periodo"_s)) + 1, 1);
    return {first, first.addMonths(1).addDays(-1)};
}

QLatin1StringView ordinaryRate(const QDate& day)
{
    static const QDate aliquota21(2011, 9, 17);
    static const QDate aliquota22(2013, 10, 1);
    QLatin1StringView codice = "20"_L1;
    if (day >= aliquota21)
        codice = "21"_L1;
    if (day >= aliquota22)
        codice = "22"_L1;
    return codice;
}

} // namespace telematic

namespace Module2 {

namespace {

const QString kTrue = u"True"_s;
const QString kFalse = u"False"_s;
const QString kInvioDiretto = u"Invio telematico diretto"_s;

constexpr int kVociPerRecord = 75;

// "A" and the line end, the only control characters of a record.
void scriviChiusura(RecordStream& out)
{
    out.write(CampoAN(u"A"_s, 1));
    out.endLine();
}

// Positions 2-46: the place's chamber of commerce data, in record 1 and in every head of
// records 2 and 3. The REA digit tests for "True", unlike the two marks of record 1.
void scriviDatiCamerali(const PlaceRow& luogo, RecordStream& out)
{
    out.write(fitAN(luogo.ProvCCIAA, 2));
    out.write(fitAN(luogo.NumREA, 9));
    out.write(fitNUposiz(luogo.ProgrREA, 3));
    out.write(fitNUposiz(luogo.AssIDREA == kTrue ? u"0" : u"1", 1));
    out.write(fitAN(luogo.NumProvCCIAA, 30));
}

platform::Result<Esito> scriviRecordGenerale(QChar tipo, const RecordSet& record0, const RecordSet& contribuente,
                                             int luoghiInclusi, int luoghiEccezione, Database& dbInterm,
                                             RecordStream& out)
{
    if (record0.eof())
        return Esito::MancaIntestazione;
    if (contribuente.eof())
        return Esito::MancaContribuente;

    QString cfIntermediario;
    QString numeroIntermediario;
    const QString intermed = record0.fieldText(u"Intermed"_s);
    if (intermed != kInvioDiretto) {
        auto intermediario =
            dbInterm.read(u"SELECT * FROM Intermediari WHERE CodFisc=?"_s, {intermed});
        if (!intermediario)
            return dbInterm.failure();
        if (!intermediario->next()) {
            if (intermediario->failed())
                return dbInterm.failure();
            return Esito::MancaIntermediario;
        }
        const auto text = [&](QStringView column) {
            const int i = intermediario->column(column);
            return i < 0 ? QString() : intermediario->text(i);
        };
        cfIntermediario = text(u"CodFisc");
        numeroIntermediario = text(u"Numero");
    }

    // Only an ordinary or a substitute sending covers a period: a month of the year.
    QString inizioPeriodo;
    QString finePeriodo;
    const qint64 tipoComunicazione = record0.fieldInteger(u"Tipo"_s);
    if (tipoComunicazione == 0 || tipoComunicazione == 3) {
        const telematic::Period periodo = telematic::periodOf(record0);
        inizioPeriodo = formattadata(platform::shortDate(periodo.first));
        finePeriodo = formattadata(platform::shortDate(periodo.last));
    }

    const qint64 impegno = record0.fieldInteger(u"Impegno"_s);
    const QString cifraImpegno = impegno == 1 || impegno == 2 ? QString::number(impegno) : u"0"_s;

    out.write(CampoNUposiz(QString(tipo), 1));
    out.write(CampoAN(u"GRD00"_s, 5));
    out.write(CampoNUposiz(u"27"_s, 2));
    out.write(CampoNUposiz(record0.fieldText(u"Tipo"_s), 1));
    out.write(CampoNUposiz(formattadata(record0.fieldText(u"DataOpz"_s)), 8));
    out.write(CampoNUposiz(record0.fieldText(u"Prot"_s), 17));
    out.write(CampoAN(contribuente.fieldText(u"CodFisc"_s), 16));
    out.write(CampoAN(contribuente.fieldText(u"Cognome"_s), 26));
    out.write(CampoAN(contribuente.fieldText(u"Nome"_s), 25));
    out.write(CampoAN(contribuente.fieldText(u"Sesso"_s), 1));
    out.write(CampoNUposiz(formattadata(contribuente.fieldText(u"DataNascita"_s)), 8));
    out.write(CampoAN(contribuente.fieldText(u"ComunePF"_s), 40));
    out.write(CampoAN(contribuente.fieldText(u"ProvPF"_s), 2));
    out.write(CampoAN(contribuente.fieldText(u"Denominazione"_s), 60));
    out.write(CampoAN(contribuente.fieldText(u"ComunePNF"_s), 40));
    out.write(CampoAN(contribuente.fieldText(u"ProvPNF"_s), 2));
    out.write(CampoNUposiz(record0.fieldText(u"Anno"_s), 4));
    out.write(CampoNUposiz(inizioPeriodo, 8));
    out.write(CampoNUposiz(finePeriodo, 8));
    out.write(CampoNUposiz(QString::number(luoghiInclusi), 5));
    out.write(CampoNUposiz(QString::number(luoghiEccezione), 5));
    out.write(CampoAN(cfIntermediario, 16));
    out.write(CampoNUposiz(numeroIntermediario, 5));
    out.write(CampoNUposiz(cifraImpegno, 1));
    out.write(CampoNUposiz(formattadata(record0.fieldText(u"DataImp"_s)), 8));
    out.write(CampoAN(QString(), 1483));
    scriviChiusura(out);
    return Esito::Scritto;
}

// Writes the records 2 or 3 of one place: heads, day entries, continuation records and tails.
// Records 2 and 3 differ only in the type character and in the ventilation entry of records 3.
class ScrittoreGiorni {
public:
    ScrittoreGiorni(QChar tipo, qint64 idLuogo, qint64 idContrib, PlaceLookup& luoghi,
                    RecordStream& out)
        : m_tipo(tipo), idLuogo2(idLuogo), id2(idContrib), m_luoghi(luoghi), m_out(out)
    {
    }

    platform::Result<Esito> scrivi(std::span<const DayRow> giorni)
    {
        if (!scriviRectesta())
            return mancaLuogo();
        const bool ventilazione = m_tipo == QLatin1Char('3');
        int conta = 0;
        for (const DayRow& giorno : giorni) {
            if (const auto difetto = telematic::checkDay(giorno, ventilazione))
                return difetto->kind == telematic::DayFault::Kind::Date ? Esito::DataNonValida
                                                                        : Esito::ImportoNonValido;
            // Every entry of the day carries the same date field: the eight digits of a date
            // that has passed its check.
            char cifre[8];
            cifreData(giorno, cifre);
            const QLatin1StringView data(cifre, 8);

            if (giorno.Assenza) {
                if (!scriviVoce(conta, data, "AS"_L1, {}))  // no amount: 13 spaces
                    return mancaLuogo();
            }
            for (const telematic::AmountColumn& colonna : telematic::writtenAmountColumns(ventilazione)) {
                const QByteArray& importo = giorno.*colonna.amount;
                if (importo.isEmpty())
                    continue;  // blanks or a zero are amounts: only the empty text is none
                const QLatin1StringView codice = colonna.code.isEmpty()
                    ? telematic::ordinaryRate(giorno.Data)
                    : colonna.code;
                // A checked amount is digits and perhaps a minus: its UTF-8 bytes are its
                // ISO-8859-1 ones.
                if (!scriviVoce(conta, data, codice, QLatin1StringView(importo)))
                    return mancaLuogo();
            }
        }
        for (; conta < kVociPerRecord; ++conta)
            m_out.write(fitAN(QStringView(), 23));
        scriviReccoda();
        return Esito::Scritto;
    }

private:
    // The head of a record: type and the place's chamber of commerce data. False when the place's
    // look-up gives no row; a look-up that failed is kept for `mancaLuogo`.
    bool scriviRectesta()
    {
        const platform::Result<const PlaceRow*> luogo = m_luoghi.find(idLuogo2, id2);
        if (!luogo) {
            m_illeggibili = luogo.failure();
            return false;
        }
        if (!*luogo)
            return false;
        m_out.write(fitNUposiz(QStringView(&m_tipo, 1), 1));
        scriviDatiCamerali(**luogo, m_out);
        return true;
    }

    // Why a head could not be written: the registry's places could not be read, or the place is
    // not there.
    platform::Result<Esito> mancaLuogo() const
    {
        if (m_illeggibili)
            return *m_illeggibili;
        return Esito::MancaLuogo;
    }

    void scriviReccoda()
    {
        m_out.write(fitAN(QStringView(), 26));
        scriviChiusura(m_out);
    }

    // Given the number the next entry would take in the current record, returns the number
    // it takes: a 76th entry closes the record and becomes the first of a new one. Returns 0
    // when the new head cannot be written.
    int contrriga(int n)
    {
        if (n != kVociPerRecord + 1)
            return n;
        scriviReccoda();
        return scriviRectesta() ? 1 : 0;
    }

    // One entry: the day's date field, the rate code and the amount field, written together.
    // Each value here already has the width of its field or less (the eight digits of a checked
    // date, a rate code, an amount checked to be of at most 13 characters), so fitting it to its
    // field is placing it: the date and the amount right-aligned after spaces, the code left-
    // aligned.
    bool scriviVoce(int& conta, QLatin1StringView data, QLatin1StringView codice,
                    QLatin1StringView importo)
    {
        conta = contrriga(conta + 1);
        if (conta == 0)
            return false;
        const auto campoData = fitNUnoposiz(data, 8);
        const auto campoCodice = fitAN(codice, 2);
        const auto campoImporto = fitNUnoposiz(importo, 13);
        // All three were checked: they go into the record as they are.
        char* voce = m_out.checkedRoom(23);
        std::memset(voce, ' ', 23);
        place(voce, campoData);
        place(voce + 8, campoCodice);
        place(voce + 10, campoImporto);
        return true;
    }

    // The eight digits DDMMYYYY of a day that has passed its check: rearranged from its stored
    // text when that is the archive's own "yyyy-MM-dd", worked out from the date otherwise.
    static void cifreData(const DayRow& giorno, char (&cifre)[8])
    {
        const QString& testo = giorno.DataText;
        if (testo.size() == 10 && testo[4] == u'-' && testo[7] == u'-') {
            static constexpr int kDa[8] = {8, 9, 5, 6, 0, 1, 2, 3};
            bool cifreSole = true;
            for (int i = 0; i < 8; ++i) {
                const char16_t c = testo[kDa[i]].unicode();
                cifreSole = cifreSole && c >= u'0' && c <= u'9';
                cifre[i] = static_cast<char>(c);
            }
            if (cifreSole)
                return;
        }
        formattadata(giorno.Data, cifre);
    }

    // A field's text at its place in `at`, whose fill is spaces already.
    static void place(char* at, const Module1::Fitted<QLatin1StringView>& campo)
    {
        Q_ASSERT(campo.fill == u' ' && campo.size() <= 13);
        if (!campo.text.isEmpty())
            std::memcpy(at + campo.before, campo.text.data(), static_cast<size_t>(campo.text.size()));
    }

    const QChar m_tipo;
    // The place and taxpayer whose records are being written, for every continuation head.
    const qint64 idLuogo2;
    const qint64 id2;
    PlaceLookup& m_luoghi;
    RecordStream& m_out;
    // The failure of the place's look-up for a head, when it failed.
    std::optional<platform::DatabaseFailure> m_illeggibili;
};

} // namespace

platform::Result<Esito> scriviRecord0(const RecordSet& record0, const RecordSet& contribuente, int luoghiInclusi,
                                      int luoghiEccezione, Database& dbInterm, RecordStream& out)
{
    return scriviRecordGenerale(QLatin1Char('0'), record0, contribuente, luoghiInclusi,
                                luoghiEccezione, dbInterm, out);
}

platform::Result<Esito> scriviRecord9(const RecordSet& record0, const RecordSet& contribuente, int luoghiInclusi,
                                      int luoghiEccezione, Database& dbInterm, RecordStream& out)
{
    return scriviRecordGenerale(QLatin1Char('9'), record0, contribuente, luoghiInclusi,
                                luoghiEccezione, dbInterm, out);
}

platform::Result<Esito> scriviRecord1(qint64 idLuogo, qint64 idContrib, PlaceLookup& luoghi, RecordStream& out)
{
    const platform::Result<const PlaceRow*> found = luoghi.find(idLuogo, idContrib);
    if (!found)
        return found.failure();
    const PlaceRow* luogo = *found;
    if (!luogo)
        return Esito::MancaLuogo;

    // The exception and ventilation digits test for "False": any other text is a mark.
    const auto cifraMarca = [](const QString& marca) { return marca == kFalse ? u"0" : u"1"; };
    out.write(fitNUposiz(u"1", 1));
    scriviDatiCamerali(*luogo, out);
    out.write(fitAN(luogo->Comune, 40));
    out.write(fitAN(luogo->Prov, 2));
    out.write(fitAN(luogo->Indirizzo, 35));
    out.write(fitNUposiz(cifraMarca(luogo->Eccez), 1));
    out.write(fitNUposiz(cifraMarca(luogo->Ventilaz), 1));
    out.write(fitAN(QStringView(), 1672));
    scriviChiusura(out);
    return Esito::Scritto;
}

platform::Result<Esito> scriviRecord2(std::span<const DayRow> giorni, qint64 idLuogo, qint64 idContrib,
                                      PlaceLookup& luoghi, RecordStream& out)
{
    return ScrittoreGiorni(QLatin1Char('2'), idLuogo, idContrib, luoghi, out).scrivi(giorni);
}

platform::Result<Esito> scriviRecord3(std::span<const DayRow> giorni, qint64 idLuogo, qint64 idContrib,
                                      PlaceLookup& luoghi, RecordStream& out)
{
    return ScrittoreGiorni(QLatin1Char('3'), idLuogo, idContrib, luoghi, out).scrivi(giorni);
}

} // namespace Module2
