#pragma once
// Spreadsheet files written by the tests themselves: workbook packages from XML text, and
// plain files from bytes, in a folder that goes with the test.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace meridox::sheet::test {

// A workbook package's parts by name.
using Parts = QMap<QString, QByteArray>;

inline const QByteArray kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
inline const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const QByteArray kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline QByteArray sheetXml(const QByteArray& rows, const QByteArray& before = {})
{
    return kDeclaration + "<worksheet xmlns=\"" + kMain + "\">" + before + "<sheetData>" + rows
        + "</sheetData></worksheet>";
}

inline QByteArray stringsXml(const QByteArray& items)
{
    return kDeclaration + "<sst xmlns=\"" + kMain + "\">" + items + "</sst>";
}

// Cell formats: each id in `formats` is one <xf> of cellXfs, in order; `codes` declares numFmts.
inline QByteArray stylesXml(const QList<int>& formats, const QByteArray& codes = {})
{
    QByteArray xfs;
    for (int id : formats)
        xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\" fontId=\"0\"/>";
    return kDeclaration + "<styleSheet xmlns=\"" + kMain + "\"><numFmts>" + codes
        + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" + xfs + "</cellXfs></styleSheet>";
}

// The workbook part; `prefix` is the prefix of the relationships' namespace.
inline QByteArray workbookXml(const QByteArray& inside, const QByteArray& prefix = "r")
{
    return kDeclaration + "<workbook xmlns=\"" + kMain + "\" xmlns:" + prefix + "=\"" + kRelationships + "\">" + inside
        + "</workbook>";
}

// One relationship of the given type ("worksheet", "styles" ...).
inline QByteArray relationship(const QByteArray& id, const QByteArray& type, const QByteArray& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationships + "/" + type + "\" Target=\"" + target + "\"/>";
}

inline QByteArray relationshipsXml(const QByteArray& items)
{
    return kDeclaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + items + "</Relationships>";
}

// The parts of a one-sheet workbook as the usual writers lay it out.
inline Parts workbook(const QByteArray& sheet, const QByteArray& strings = {}, const QByteArray& styles = {})
{
    Parts parts;
    parts["[Content_Types].xml"] = kDeclaration
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    parts["_rels/.rels"] = relationshipsXml(relationship("rId1", "officeDocument", "xl/workbook.xml"));
    parts["xl/workbook.xml"] = workbookXml(R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>)");
    QByteArray rels = relationship("rId1", "worksheet", "worksheets/sheet1.xml");
    if (!strings.isEmpty())
        rels += relationship("rId8", "sharedStrings", "sharedStrings.xml");
    if (!styles.isEmpty())
        rels += relationship("rId9", "styles", "styles.xml");
    parts["xl/_rels/workbook.xml.rels"] = relationshipsXml(rels);
    parts["xl/worksheets/sheet1.xml"] = sheet;
    if (!strings.isEmpty())
        parts["xl/sharedStrings.xml"] = strings;
    if (!styles.isEmpty())
        parts["xl/styles.xml"] = styles;
    return parts;
}

class SheetFiles {
public:
    SheetFiles() { EXPECT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QString writePackage(const QString& name, const Parts& parts) const
    {
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(path(name)).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            // The archive reads the buffers when it is closed; the map keeps them alive until then.
            zip_source_t* source = zip_source_buffer(zip, it.value().constData(), it.value().size(), 0);
            EXPECT_GE(zip_file_add(zip, it.key().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path(name);
    }

    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace meridox::sheet::test
