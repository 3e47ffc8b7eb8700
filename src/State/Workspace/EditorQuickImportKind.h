#pragma once

// Which editor content chooser to open, in this order.
enum class EditorQuickImportKind { clipboard, file, pdf };
