// Prints the resolved application paths, one per line, then the path words passed on, for
// the paths test.
#include "base/BtkApplicationPaths.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Ventora");
    QCoreApplication::setApplicationName("Ventora Probe");
    initApplicationPaths(argc, argv);
    printf("%s\n%s\n%s\n", Btk::programDir.c_str(), Btk::dataDir.c_str(), Btk::userDir.c_str());
    for (const std::string& word : pathArguments())
        printf("%s ", word.c_str());
    printf("\n");
    return 0;
}
