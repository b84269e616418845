/*
 * Turns a symbology name and a text into the bars of a bar code. The name is looked up, without
 * regard to case, in a fixed table that gives the libzint symbology and whether the symbol is
 * two-dimensional. libzint encodes the UTF-8 text into vector output, and its rectangles are
 * copied out in module units. Every failure comes back as a message in the result, never as an
 * exception.
 */
#include "platform/report/Barcode.h"

#include <QHash>

#include <zint.h>

#include <memory>

namespace meridox::report {

namespace {

struct Symbology {
    int id;
    bool square;
};

const QHash<QString, Symbology>& symbologies()
{
    static const QHash<QString, Symbology> map{
        {QStringLiteral("code128"), {BARCODE_CODE128, false}},
        {QStringLiteral("code39"), {BARCODE_CODE39, false}},
        {QStringLiteral("ean13"), {BARCODE_EANX, false}},
        {QStringLiteral("ean8"), {BARCODE_EANX, false}},
        {QStringLiteral("upca"), {BARCODE_UPCA, false}},
        {QStringLiteral("itf"), {BARCODE_C25INTER, false}},
        {QStringLiteral("qr"), {BARCODE_QRCODE, true}},
        {QStringLiteral("datamatrix"), {BARCODE_DATAMATRIX, true}},
        {QStringLiteral("pdf417"), {BARCODE_PDF417, false}},
    };
    return map;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool knownSymbology(const QString& name)
{
    return symbologies().contains(name.toLower());
}

BarcodeSymbol encodeBarcode(const QString& symbology, const QString& data)
{
    BarcodeSymbol out;
    // An unknown name yields only an error; empty data yields neither bars nor an error, with
    // square still set from the table.
    const auto kind = symbologies().constFind(symbology.toLower());
    if (kind == symbologies().constEnd()) {
        out.error = QStringLiteral("unknown bar code type %1").arg(symbology);
        return out;
    }
    out.square = kind->square;
    if (data.isEmpty())
        return out; // nothing to encode: nothing drawn
    // The deleter frees the libzint symbol on every return below, the error returns included.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = kind->id;
    symbol->show_hrt = 0; // the engine writes the text itself, in the report's font
    symbol->input_mode = UNICODE_MODE;
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()), 0);
    // Codes from ZINT_ERROR upward are failures and carry libzint's own message; lower codes are
    // warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out.error = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    out.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7) // foreground (or black): the bars
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    return out;
}

} // namespace meridox::report
