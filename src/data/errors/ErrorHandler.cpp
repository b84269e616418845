/*
 * Turns a raw error message into the text of the error window. explainError scans a fixed table of
 * message fragments and returns the Thai explanation of the first fragment the message contains;
 * upper-casing both sides makes the match ignore case. errorWindowText puts that explanation above
 * the message. handleError hands the raw message to the session's error-log callback, when one is
 * set, and then shows the window text through the dialogs singleton. installErrorHandler makes
 * handleError the application's exception handler and a TFrShowError the window the dialogs use
 * for errors.
 */
#include "data/errors/ErrorHandler.h"

#include "data/errors/Fr_ShowError.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Application.h"
#include "platform/dialogs/Dialogs.h"

#include <utility>
#include <vector>

namespace meridox {

namespace {
// Every literal of the table goes through UTF-8 decoding, so the Thai texts arrive as written.
QString S(const char* s) { return QString::fromUtf8(s); }

// One explanation shared by the two rows for a database, or its server, that cannot be opened.
QString openDatabaseText()
{
    return S("เปิดฐานข้อมูลไม่ได้ กรุณาตรวจสอบชื่อเครื่องแม่ข่ายในแฟ้ม Server.Dat ชื่อผู้ใช้ และรหัสบริษัท "
             "หรือแจ้งผู้ดูแลระบบ");
}

// Shared by the two rows that a badly typed or oversized line discount can produce.
QString discountText()
{
    return S("ส่วนลดไม่ถูกต้อง ป้อนเป็นตัวเลขตามด้วย % หรือ / (เช่น 10% หรือ 10%5% หรือ 100) "
             "และต้องไม่เกินมูลค่าสินค้าของรายการ กรุณาแก้ไขช่องส่วนลด");
}

// Built on the first call and kept for the program's life, so the db:: messages are read once, at
// that call. Rows are tried top to bottom: a message holding two fragments gets the explanation of
// the earlier row.
const std::vector<std::pair<QString, QString>>& table()
{
    static const std::vector<std::pair<QString, QString>> t{
        {S("is not a valid date"), S("ป้อนวันที่ไม่ถูกต้อง")},
        {S("Cannot insert the value NULL into column 'Transportation'"), S("ไม่ได้ป้อนข้อมูลการขนส่ง")},
        {S("Cannot insert the value NULL into column 'Price'"), S("กำหนดราคาไม่ครบถ้วน")},
        {S("Cannot insert the value NULL into column 'Warehouse'"), S("ไม่ได้ป้อนข้อมูลคลัง")},
        {S("Cannot insert the value NULL into column 'Customer'"), S("ไม่ได้ป้อนข้อมูลลูกค้า")},
        {S("Cannot insert the value NULL into column 'Vendor'"), S("ไม่ได้ป้อนข้อมูลเจ้าหนี้")},
        {S("Cannot insert the value NULL into column 'Fraction'"), S("ไม่ได้ป้อนข้อมูลหน่วย หรือ ข้อมูลหน่วยผิดพลาด")},
        {S("Cannot insert the value NULL into column 'Salesman'"), S("ไม่ได้ป้อนข้อมูลพนักงานขาย")},
        {S("Possible network error"), S("ระบบเครือข่าย หรือ คอมพิวเตอร์แม่ข่ายมีปัญหา ติดต่อเครื่องแม่ข่ายไม่ได้")},
        {S("DELETE statement conflicted with COLUMN REFERENCE"), S("ข้อมูลที่ลบถูกอ้างโดยข้อมูลอื่น ไม่สามารถลบข้อมูลนี้ได้")},
        {S("Printer selected is not valid"), S("ยังไม่ได้กำหนดเครื่องพิมพ์ หรือ เครื่องพิมพ์มีปัญหา")},
        {S("Insufficient memory"), S("Memory หน่วยความจำของเครื่องไม่เพียงพอ")},
        {S("SQL Server connection timed out"), S("เครื่องแม่ข่ายตัดการติดต่อ เพราะเครื่องนี้อาจเรียกข้อมูลปริมาณมากเกินไป")},
        {S("Cannot insert duplicate"), S("ข้อมูลที่เพิ่มซ้ำกับข้อมูลที่มีอยู่แล้ว")},
        // Beyond the classic table: a save that waited too long for another
        // user's, and a text longer than its column holds.
        {db::lockTimeoutMessage(), TDM::AnotherUserSavingText()},
        {S("String or binary data would be truncated"), S("ข้อความยาวเกินกว่าที่กำหนดไว้ กรุณาแก้ไขให้สั้นลง")},
        // A form's query that tried to change data, and an include from outside the forms folder.
        {db::writeRefusedMessage(),
         S("ฟอร์มอ่านข้อมูลได้อย่างเดียว คำสั่งที่แก้ไขข้อมูลถูกปฏิเสธ ไม่มีข้อมูลใดถูกเปลี่ยน "
           "กรุณาแก้ query ของฟอร์มให้อ่านข้อมูลเท่านั้น (SELECT)")},
        {S("a form may only include files of its forms folder"),
         S("ฟอร์มนำไฟล์จากนอกโฟลเดอร์ forms มารวม (include) ไม่ได้ กรุณาแก้ชื่อไฟล์ในฟอร์ม")},
        // The database and its files, as the database layer words them.
        {S("Database file missing"),
         S("ไม่พบแฟ้มฐานข้อมูล แฟ้มหรือโฟลเดอร์ข้อมูลถูกลบหรือย้ายไปขณะใช้งาน ข้อมูลยังไม่ได้บันทึก "
           "กรุณานำโฟลเดอร์ข้อมูลกลับมาหรือกู้คืนจากสำเนา แล้วทำรายการใหม่")},
        {S("Read-only database"),
         S("ฐานข้อมูลเป็นแบบอ่านอย่างเดียว (แฟ้มหรือโฟลเดอร์ข้อมูลห้ามเขียน) บันทึกข้อมูลไม่ได้ "
           "กรุณาให้ผู้ดูแลระบบเปิดสิทธิ์เขียนแฟ้มและโฟลเดอร์ข้อมูล")},
        {S("Disk full"), S("ดิสก์เต็ม บันทึกข้อมูลไม่ได้ กรุณาเพิ่มพื้นที่ว่างบนดิสก์ที่เก็บฐานข้อมูล หรือแจ้งผู้ดูแลระบบ แล้วบันทึกใหม่")},
        {S("not a company database"), S("แฟ้มฐานข้อมูลเสียหาย หรือไม่ใช่ฐานข้อมูลของบริษัท กรุณากู้คืนจากสำเนา")},
        {S("Cannot open the database folder"),
         S("เปิดโฟลเดอร์ข้อมูลไม่ได้ (ไม่มีโฟลเดอร์นี้ หรือไม่มีสิทธิ์เปิด) "
           "กรุณาตรวจสอบบรรทัดแรกของแฟ้ม Server.Dat และโฟลเดอร์ข้อมูล")},
        {S("Password missing"),
         S("ไม่ได้กำหนดรหัสผ่านสำหรับเข้าเครื่องแม่ข่ายฐานข้อมูล "
           "กรุณากำหนดรหัสผ่านในแฟ้ม .pgpass หรือใน Server.Dat แล้วเปิดโปรแกรมใหม่")},
        {S("Wrong password"),
         S("รหัสผ่านสำหรับเข้าเครื่องแม่ข่ายฐานข้อมูลไม่ถูกต้อง "
           "กรุณาแก้ไขรหัสผ่านในแฟ้ม .pgpass หรือใน Server.Dat แล้วเปิดโปรแกรมใหม่")},
        {S("does not exist on"), S("ไม่พบฐานข้อมูลของบริษัทนี้ กรุณาตรวจสอบรหัสบริษัทและแฟ้ม Server.Dat หรือกู้คืนฐานข้อมูลจากสำเนา")},
        {S("Cannot open database"), openDatabaseText()},
        {S("Cannot open the database server"), openDatabaseText()},
        // Files the program writes, and printed forms.
        {S("cannot be written"), S("บันทึกแฟ้มไม่ได้ กรุณาตรวจสอบว่าโฟลเดอร์ปลายทางมีอยู่ เขียนได้ และดิสก์ไม่เต็ม")},
        {S("Form error"), S("แบบฟอร์มพิมพ์มีข้อผิดพลาด พิมพ์เอกสารนี้ไม่ได้ กรุณาแก้ไขแบบฟอร์มตามข้อความด้านล่าง หรือแจ้งผู้ดูแลระบบ")},
        // A line discount text: not numbers with "%" or "/", or more than the line's amount.
        {S("is not a valid floating point value"), discountText()},
        {S("The discount '"), discountText()},
    };
    // A reference to the static table, so no call copies the rows.
    return t;
}
} // namespace

// For example, "cannot INSERT duplicate key" becomes "CANNOT INSERT DUPLICATE KEY". That contains
// the upper-cased "Cannot insert duplicate", so it gets that row's text.
QString explainError(const QString& message)
{
    // The message is upper-cased once, outside the loop; each fragment is upper-cased on every
    // call.
    const QString upper = message.toUpper();
    for (const auto& [text, explanation] : table())
        if (upper.contains(text.toUpper()))
            return explanation;
    // Whatever else the program meets still says what happened and what to do.
    return S("เกิดข้อผิดพลาด ทำรายการนี้ไม่สำเร็จ กรุณาแจ้งผู้ดูแลระบบพร้อมข้อความด้านล่าง");
}

// For example, "Disk full" gives the disk-full explanation, a line break, "DISK FULL", and a
// closing line break.
QString errorWindowText(const QString& message)
{
    return explainError(message) + u'\n' + message.toUpper() + u'\n';
}

// The log gets the raw message, not the window text with its explanation.
void handleError(const QString& message)
{
    // The catch-all takes any exception from the log callback, so control always reaches the
    // window call below.
    try {
        // writeErrorLog is a callable that may be empty; it is tested before it is called.
        if (Session::current().writeErrorLog)
            Session::current().writeErrorLog(message);
    } catch (...) {
        // The configuration database may be the very thing that failed; the
        // user still sees the error.
    }
    ui::Dialogs::instance().error(errorWindowText(message));
}

// Each error then gets a fresh TFrShowError through showText, which blocks until that window
// closes.
void installErrorHandler()
{
    ui::Application::setExceptionHandler(handleError);
    ui::Dialogs::setErrorWindow([](const QString& text) { TFrShowError::showText(text); });
}

} // namespace meridox
