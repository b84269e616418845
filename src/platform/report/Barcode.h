#pragma once
// Bar codes drawn by the report engine, encoded by libzint. A symbol is kept
// as its bars (rectangles in module units), so it prints sharp at any size.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace meridox::report {

struct BarcodeSymbol {
    QVector<QRectF> bars; // module units, from the symbol's top left
    QSizeF size;          // module units
    bool square = false;  // a two-dimensional symbol keeps its proportions
    QString error;        // why the data could not be encoded (nothing is drawn then)
};

// Whether the engine knows a symbology name: code128, code39, ean13, ean8,
// upca, itf, qr, datamatrix, pdf417.
bool knownSymbology(const QString& name);
BarcodeSymbol encodeBarcode(const QString& symbology, const QString& data);

} // namespace meridox::report
