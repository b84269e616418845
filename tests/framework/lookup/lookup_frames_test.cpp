// Every lookup field of the family on a header: F5 opens its search, and the
// code chosen there is put into the field, validated and written as if typed;
// the button is enabled only while the field has the focus.
#include "LookupFixture.h"

#include "framework/lookup/Fa_Lookup.h"

#include <QLineEdit>
#include <QPushButton>

using namespace meridox;
using namespace meridox::test;

namespace {

class LookupFrames : public LookupFixture {
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        if (IsSkipped())
            return;
        other = new QLineEdit(&window);
        other->move(0, 200);
    }
    QLineEdit* other = nullptr;
};

} // namespace

TEST_P(LookupFrames, F5SearchesAndTheChoiceIsValidated)
{
    for (const QString& frameClass : lookup::lookupFrameClasses()) {
        SCOPED_TRACE(frameClass.toStdString());
        dialogs().clear();
        std::unique_ptr<lookup::TFaLookup> f(lookup::makeLookupFrame(frameClass, source, &window));
        ASSERT_TRUE(f);
        f->show();
        show(window);
        other->setFocus();
        EXPECT_FALSE(f->button()->isEnabled());
        f->edit()->setFocus();
        EXPECT_TRUE(f->button()->isEnabled());
        QString chosen;
        whenModal([&chosen](QWidget* w) {
            auto* s = qobject_cast<search::TFrSearch*>(w);
            if (!s) {
                w->close();
                return;
            }
            if (!s->QSearch->isOpen())
                s->BtSearchClick();
            if (s->QSearch->recordCount() > 0)
                chosen = s->QSearch->field(0, s->spec().resultColumn).asString().trimmed();
            s->BtOkClick();
        });
        QTest::keyClick(f->edit(), Qt::Key_F5);
        ASSERT_FALSE(chosen.isEmpty()) << "the search listed nothing";
        EXPECT_EQ(f->code(), chosen);
        EXPECT_FALSE(f->description()->text().isEmpty());
        EXPECT_TRUE(waitFor([&f] { return QApplication::focusWidget() == f->edit(); }));
        const db::DataSet& hd = *header;
        if (hd.hasField(f->edit()->field()))
            EXPECT_FALSE(hd.field(f->edit()->field()).isNull());
        EXPECT_TRUE(dialogs().all().isEmpty()) << dialogs().all().join(u'|').toStdString();
    }
}

// The search opened with the mouse: the click on the button leaves the input,
// yet the code chosen goes through the input's exit with the value held
// before the search, so the window's exit rules see the change.
TEST_P(LookupFrames, AChoiceByTheButtonGoesThroughTheFieldsExit)
{
    for (const QString& frameClass : lookup::lookupFrameClasses()) {
        SCOPED_TRACE(frameClass.toStdString());
        std::unique_ptr<lookup::TFaLookup> f(lookup::makeLookupFrame(frameClass, source, &window));
        ASSERT_TRUE(f);
        const QString column = f->edit()->field();
        if (!header->hasField(column))
            continue;
        f->show();
        show(window);
        // Each exit: the value when entered, and the column's value then.
        QList<QPair<QVariant, QVariant>> exits;
        QObject::connect(f.get(), &lookup::TFaLookup::exited, [&](const QVariant& old) {
            exits.append({old, header->field(column).variant()});
        });
        other->setFocus();
        f->edit()->setFocus();
        whenModal([](QWidget* w) {
            auto* s = qobject_cast<search::TFrSearch*>(w);
            if (!s) {
                w->close();
                return;
            }
            if (!s->QSearch->isOpen())
                s->BtSearchClick();
            s->BtOkClick();
        });
        QTest::mouseClick(f->button(), Qt::LeftButton);
        ASSERT_FALSE(header->field(column).isNull()) << "nothing chosen";
        ASSERT_FALSE(exits.isEmpty());
        EXPECT_TRUE(exits.last().first.isNull() || !exits.last().first.isValid());
        EXPECT_EQ(exits.last().second, header->field(column).variant());
        EXPECT_TRUE(waitFor([&f] { return QApplication::focusWidget() == f->edit(); }));
        // Left afterwards, the field has not changed again.
        exits.clear();
        other->setFocus();
        ASSERT_EQ(exits.size(), 1);
        EXPECT_EQ(exits[0].first, exits[0].second);
        header->setField(column, QVariant());
    }
}

MERIDOX_ON_ENGINES(LookupFrames);
