// The JSON files a project, the library and the preferences keep: manifests,
// workspace state, version history, PDF sidecars, templates, themes, the
// teleprompter library, floating-window records, the recovery marker, the
// binder layout and the preferences file. The first byte picks the reader;
// none may crash, hang or leak, and what reads back is written in range.
#include "FuzzSupport.h"

#include "Models/Binder/BinderLayoutSnapshot.h"
#include "Models/Templates/NoteTemplateStore.h"
#include "Models/Records/NoteVersionSnapshot.h"
#include "Models/Store/PersistentStoreRecovery.h"
#include "Models/Store/Library/QuillProjectManifest.h"
#include "Models/Teleprompter/TeleprompterModels.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeBundle.h"
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/RogueEditor/RogueEditorWindowState.h"
#include "Utilities/Pdf/PDFDocumentSidecar.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

bool isFraction(double value)
{
    return value >= 0 && value <= 1;
}

void readWorkspaceState(const QByteArray &bytes)
{
    const auto object = JsonCodec::parseObject(bytes);
    if (!object)
        return;
    const auto state = ProjectWorkspaceState::fromJson(*object);
    if (!state)
        return;
    FUZZ_CHECK(isFraction(state->quillGlassOpacityBinder) && isFraction(state->quillGlassOpacityEditor)
               && isFraction(state->quillGlassOpacityInspector));
    for (const CodableRGBAColor &color :
         {state->binderBackgroundColor, state->editorBackgroundColor, state->inspectorBackgroundColor})
        FUZZ_CHECK(isFraction(color.red) && isFraction(color.green) && isFraction(color.blue) && isFraction(color.alpha));
    // What is written back reads back the same.
    const auto again = ProjectWorkspaceState::fromJson(state->toJson());
    FUZZ_CHECK(again && *again == *state);
}

void readPreferences(const QByteArray &bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prefs.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.close();
    UserDefaults defaults(path, UserDefaults::Access::ReadOnly);
    for (const QString &key : defaults.keys()) {
        defaults.value(key);
        defaults.doubleValue(key);
        defaults.stringListValue(key);
        defaults.dataValue(key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return -1;
    const QByteArray bytes = fuzzInput(data + 1, size - 1);
    // Every reader takes a JSON object or array; anything else ends at its first byte.
    const QByteArray text = bytes.trimmed();
    if (!text.startsWith('{') && !text.startsWith('['))
        return -1;
    const auto object = [&bytes] { return JsonCodec::parseObject(bytes).value_or(QJsonObject()); };
    switch (data[0] % 12) {
    case 0:
        (void)QuillProjectManifest::decode(bytes);
        break;
    case 1:
        readWorkspaceState(bytes);
        break;
    case 2:
        (void)NoteVersionSnapshot::decodeHistory(bytes);
        break;
    case 3:
        (void)PDFDocumentSidecar::decoded(bytes);
        break;
    case 4:
        (void)NoteTemplateStore::decode(object());
        break;
    case 5:
        if (const auto document = JsonCodec::parseDocument(bytes))
            (void)AppearanceThemeBundle::fromJson(document->isObject() ? QJsonValue(document->object())
                                                                       : QJsonValue(document->array()));
        break;
    case 6:
        (void)TeleprompterLibrary::decode(bytes);
        break;
    case 7:
        (void)RogueEditorWindowState::fromJson(object());
        break;
    case 8:
        (void)PersistentStoreRecovery::decode(bytes);
        break;
    case 9:
        (void)BinderLayoutSnapshot::decode(bytes);
        break;
    default:
        readPreferences(bytes);
        break;
    }
    return 0;
}
