#include "platform/db/Database.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The entry point of the test programs whose libraries hold no widget: a core
// application only, so nothing of the window toolkit is linked in.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    meridox::db::Database::closeAll();
    return rc;
}
