#include "export/RecordWriters.h"

#include "export/ExportChecks.h"
#include "export/Formatters.h"
#include "export/RecordStream.h"
#include "platform/Database.h"
#include "platform/Dates.h"

#include <array>
#include <memory>

using namespace Qt::StringLiterals;
using Module1::CampoAN;
using Module1::CampoNUnoposiz;
using Module1::CampoNUposiz;
using platform::Database;
using platform::RecordSet;
using telematic::DayRow;
using telematic::PlaceLookup;
using telematic::RecordStream;

namespace telematic {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int number(const QString& text, qsizetype from, qsizetype length)
{
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i)
        value = value * 10 + (text.at(i).unicode() - u'0');
    return value;
}

// The archive stores a day as "yyyy-MM-dd": such a text is read here directly; any other goes
// through the record set's own reading of a date column, whose result this agrees with.
QDate storedDate(const RecordSet& rows, const QString& text)
{
    const bool canonical = text.size() == 10 && text.at(4) == QLatin1Char('-')
        && text.at(7) == QLatin1Char('-') && isAsciiDigit(text.at(0)) && isAsciiDigit(text.at(1))
        && isAsciiDigit(text.at(2)) && isAsciiDigit(text.at(3)) && isAsciiDigit(text.at(5))
        && isAsciiDigit(text.at(6)) && isAsciiDigit(text.at(8)) && isAsciiDigit(text.at(9));
    if (canonical)
        return QDate(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    return rows.fieldDate(u"Data"_s);
}

} // namespace

std::vector<DayRow> readDayRows(RecordSet& rows)
{
    std::vector<DayRow> days;
    days.reserve(static_cast<size_t>(rows.rowCount()));
    for (; !rows.eof(); rows.moveNext()) {
        DayRow& day = days.emplace_back();
        day.idLuogo = rows.fieldInteger(u"idLuogo"_s);
        day.DataText = rows.fieldText(u"Data"_s);
        day.Data = storedDate(rows, day.DataText);
        day.Assenza = rows.fieldText(u"Assenza"_s) == QLatin1String("True");
        day.ImpVV = rows.fieldText(u"ImpVV"_s);
        day.Imp04 = rows.fieldText(u"Imp04"_s);
        day.Imp10 = rows.fieldText(u"Imp10"_s);
        day.Imp20 = rows.fieldText(u"Imp20"_s);
        day.ImpNI = rows.fieldText(u"ImpNI"_s);
        day.ImpES = rows.fieldText(u"ImpES"_s);
        day.ImpRP = rows.fieldText(u"ImpRP"_s);
    }
    return days;
}

// The taxpayer id is matched as the decimal text that Luoghi.IDContrib holds, the place id as
// the integer ROWID.
PlaceLookup::PlaceLookup(Database& dbContrib)
    : m_query(dbContrib, u"SELECT * FROM Luoghi WHERE IDContrib=? AND ROWID=?"_s)
{
}

const RecordSet* PlaceLookup::find(qint64 idLuogo, qint64 idContrib)
{
    if (m_place && idLuogo == m_idLuogo && idContrib == m_idContrib)
        return m_place.get();
    m_place = m_query.select({QString::number(idContrib), idLuogo});
    if (m_place && m_place->eof())
        m_place.reset();
    m_idLuogo = idLuogo;
    m_idContrib = idContrib;
    return m_place.get();
}

QString ordinaryRateCode(const QDate& day)
{
    static const QDate aliquota21(2011, 9, 17);
    static const QDate aliquota22(2013, 10, 1);
    QString codice = u"20"_s;
    if (day >= aliquota21)
        codice = u"21"_s;
    if (day >= aliquota22)
        codice = u"22"_s;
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
void scriviDatiCamerali(const RecordSet& luogo, RecordStream& out)
{
    out.write(CampoAN(luogo.fieldText(u"ProvCCIAA"_s), 2));
    out.write(CampoAN(luogo.fieldText(u"NumREA"_s), 9));
    out.write(CampoNUposiz(luogo.fieldText(u"ProgrREA"_s), 3));
    out.write(CampoNUposiz(luogo.fieldText(u"AssIDREA"_s) == kTrue ? u"0"_s : u"1"_s, 1));
    out.write(CampoAN(luogo.fieldText(u"NumProvCCIAA"_s), 30));
}

Esito scriviRecordGenerale(QChar tipo, const RecordSet& record0, const RecordSet& contribuente,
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
        const auto intermediario =
            dbInterm.select(u"SELECT * FROM Intermediari WHERE CodFisc=?"_s, {intermed});
        if (!intermediario || intermediario->eof())
            return Esito::MancaIntermediario;
        cfIntermediario = intermediario->fieldText(u"CodFisc"_s);
        numeroIntermediario = intermediario->fieldText(u"Numero"_s);
    }

    // Only an ordinary or a substitute sending covers a period: a month of the year.
    QString inizioPeriodo;
    QString finePeriodo;
    const qint64 tipoComunicazione = record0.fieldInteger(u"Tipo"_s);
    if (tipoComunicazione == 0 || tipoComunicazione == 3) {
        const QDate primoGiorno(static_cast<int>(record0.fieldInteger(u"Anno"_s)),
                                static_cast<int>(record0.fieldInteger(u"Periodo"_s)) + 1, 1);
        inizioPeriodo = formattadata(platform::shortDate(primoGiorno));
        finePeriodo = formattadata(platform::shortDate(primoGiorno.addMonths(1).addDays(-1)));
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

// The amount columns of a day row, in the order in which their entries follow its "AS" entry.
struct ColonnaImporto {
    QString DayRow::*importo;
    QString codice;  // empty: the ordinary rate of the day
};

const std::array<ColonnaImporto, 7>& colonneImporti()
{
    static const std::array<ColonnaImporto, 7> colonne{{
        {&DayRow::ImpVV, u"VV"_s},
        {&DayRow::Imp04, u"04"_s},
        {&DayRow::Imp10, u"10"_s},
        {&DayRow::Imp20, QString()},
        {&DayRow::ImpNI, u"NI"_s},
        {&DayRow::ImpES, u"ES"_s},
        {&DayRow::ImpRP, u"RP"_s},
    }};
    return colonne;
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

    Esito scrivi(std::span<const DayRow> giorni)
    {
        static const QString importoAssente = CampoNUnoposiz(QString(), 13);
        static const QString voceVuota = CampoAN(QString(), 23);

        if (!scriviRectesta())
            return Esito::MancaLuogo;
        const bool ventilazione = m_tipo == QLatin1Char('3');
        const auto colonne = std::span(colonneImporti()).subspan(ventilazione ? 0 : 1);
        int conta = 0;
        for (const DayRow& giorno : giorni) {
            if (const auto difetto = telematic::checkDay(giorno, ventilazione))
                return difetto->kind == telematic::DayFault::Kind::Date ? Esito::DataNonValida
                                                                        : Esito::ImportoNonValido;
            // Every entry of the day carries the same date field.
            const QString data = CampoNUnoposiz(formattadata(giorno.Data), 8);

            if (giorno.Assenza) {
                if (!scriviVoce(conta, data, u"AS"_s, importoAssente))
                    return Esito::MancaLuogo;
            }
            for (const ColonnaImporto& colonna : colonne) {  // records 2 carry no ventilation
                const QString& importo = giorno.*colonna.importo;
                if (importo.isEmpty())
                    continue;  // blanks or a zero are amounts: only the empty text is none
                const QString codice = colonna.codice.isEmpty()
                    ? telematic::ordinaryRateCode(giorno.Data)
                    : colonna.codice;
                if (!scriviVoce(conta, data, codice, CampoNUnoposiz(importo, 13)))
                    return Esito::MancaLuogo;
            }
        }
        for (; conta < kVociPerRecord; ++conta)
            m_out.write(voceVuota);
        scriviReccoda();
        return Esito::Scritto;
    }

private:
    // The head of a record: type and the place's chamber of commerce data.
    bool scriviRectesta()
    {
        const RecordSet* luogo = m_luoghi.find(idLuogo2, id2);
        if (!luogo)
            return false;
        m_out.write(CampoNUposiz(QString(m_tipo), 1));
        scriviDatiCamerali(*luogo, m_out);
        return true;
    }

    void scriviReccoda()
    {
        m_out.write(CampoAN(QString(), 26));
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

    // One entry: the day's date field, the rate code and the amount field.
    bool scriviVoce(int& conta, const QString& campoData, const QString& codice,
                    const QString& campoImporto)
    {
        conta = contrriga(conta + 1);
        if (conta == 0)
            return false;
        m_out.write(campoData);
        m_out.write(CampoAN(codice, 2));
        m_out.write(campoImporto);
        return true;
    }

    const QChar m_tipo;
    // The place and taxpayer whose records are being written, for every continuation head.
    const qint64 idLuogo2;
    const qint64 id2;
    PlaceLookup& m_luoghi;
    RecordStream& m_out;
};

} // namespace

Esito scriviRecord0(const RecordSet& record0, const RecordSet& contribuente, int luoghiInclusi,
                    int luoghiEccezione, Database& dbInterm, RecordStream& out)
{
    return scriviRecordGenerale(QLatin1Char('0'), record0, contribuente, luoghiInclusi,
                                luoghiEccezione, dbInterm, out);
}

Esito scriviRecord9(const RecordSet& record0, const RecordSet& contribuente, int luoghiInclusi,
                    int luoghiEccezione, Database& dbInterm, RecordStream& out)
{
    return scriviRecordGenerale(QLatin1Char('9'), record0, contribuente, luoghiInclusi,
                                luoghiEccezione, dbInterm, out);
}

Esito scriviRecord1(qint64 idLuogo, qint64 idContrib, PlaceLookup& luoghi, RecordStream& out)
{
    const RecordSet* luogo = luoghi.find(idLuogo, idContrib);
    if (!luogo)
        return Esito::MancaLuogo;

    // The exception and ventilation digits test for "False": any other text is a mark.
    const auto cifraMarca = [&](const QString& colonna) {
        return luogo->fieldText(colonna) == kFalse ? u"0"_s : u"1"_s;
    };
    out.write(CampoNUposiz(u"1"_s, 1));
    scriviDatiCamerali(*luogo, out);
    out.write(CampoAN(luogo->fieldText(u"Comune"_s), 40));
    out.write(CampoAN(luogo->fieldText(u"Prov"_s), 2));
    out.write(CampoAN(luogo->fieldText(u"Indirizzo"_s), 35));
    out.write(CampoNUposiz(cifraMarca(u"Eccez"_s), 1));
    out.write(CampoNUposiz(cifraMarca(u"Ventilaz"_s), 1));
    out.write(CampoAN(QString(), 1672));
    scriviChiusura(out);
    return Esito::Scritto;
}

Esito scriviRecord2(std::span<const DayRow> giorni, qint64 idLuogo, qint64 idContrib,
                    PlaceLookup& luoghi, RecordStream& out)
{
    return ScrittoreGiorni(QLatin1Char('2'), idLuogo, idContrib, luoghi, out).scrivi(giorni);
}

Esito scriviRecord3(std::span<const DayRow> giorni, qint64 idLuogo, qint64 idContrib,
                    PlaceLookup& luoghi, RecordStream& out)
{
    return ScrittoreGiorni(QLatin1Char('3'), idLuogo, idContrib, luoghi, out).scrivi(giorni);
}

} // namespace Module2
