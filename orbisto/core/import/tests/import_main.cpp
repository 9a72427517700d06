// The import tests run inside one QCoreApplication: tool runs wait in its event loop.
#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
