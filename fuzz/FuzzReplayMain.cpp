// Runs a fuzz target's check once over each file named, or each file of each
// folder named, as libFuzzer does over a corpus; a broken check aborts, and the
// last file named on stderr is the one that broke it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char *argv[])
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo named(QFile::decodeName(argv[i]));
        if (named.isDir()) {
            for (const QFileInfo &file : QDir(named.filePath()).entryInfoList(QDir::Files, QDir::Name))
                files << file.filePath();
        } else if (named.isFile()) {
            files << named.filePath();
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s file-or-folder...\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const QString &path : std::as_const(files)) {
        std::fprintf(stderr, "%s\n", qPrintable(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    std::fprintf(stderr, "%lld inputs passed\n", static_cast<long long>(files.size()));
    return 0;
}
