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

inline QByteArray sheetXml(const QByteArray& rows, const QByteArray& before = {})
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           before + "<sheetData>" + rows + "</sheetData></worksheet>";
}

inline QByteArray stringsXml(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           items + "</sst>";
}

// Cell formats: each id in `formats` is one <xf> of cellXfs, in order; `codes` declares numFmts.
inline QByteArray stylesXml(const QList<int>& formats, const QByteArray& codes = {})
{
    QByteArray xfs;
    for (int id : formats)
        xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\" fontId=\"0\"/>";
    return R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           "<numFmts>" + codes + "</numFmts>"
           "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
           "<cellXfs>" + xfs + "</cellXfs></styleSheet>";
}

// The parts of a one-sheet workbook as the usual writers lay it out.
inline Parts workbook(const QByteArray& sheet, const QByteArray& strings = {}, const QByteArray& styles = {})
{
    Parts parts;
    parts["[Content_Types].xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
    parts["_rels/.rels"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        "</Relationships>";
    parts["xl/workbook.xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
    if (!strings.isEmpty())
        rels += R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    if (!styles.isEmpty())
        rels += R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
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
