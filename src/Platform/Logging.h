#pragma once

#include <QLoggingCategory>

// Categories are "com.quillstead.mac.<Category>". Declare in a header with
// Q_DECLARE_LOGGING_CATEGORY and define once with QUILLSTEAD_LOGGING_CATEGORY.
#define QUILLSTEAD_LOGGING_CATEGORY(name, category) \
    Q_LOGGING_CATEGORY(name, "com.quillstead.mac." category)
