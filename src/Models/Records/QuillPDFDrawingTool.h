#pragma once

// What a drag on a PDF page does: select text, or draw an ink stroke.
enum class QuillPDFDrawingTool { none, ink };
