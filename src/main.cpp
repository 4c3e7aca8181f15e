#include <QApplication>

void brimletImportQmlPlugins();

int main(int argc, char *argv[])
{
    brimletImportQmlPlugins();
    QApplication app(argc, argv);
    return 0;
}
