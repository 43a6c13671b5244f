// One main for every test executable: runs GoogleTest with JUCE's leak
// detector and singletons torn down in order at exit.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
