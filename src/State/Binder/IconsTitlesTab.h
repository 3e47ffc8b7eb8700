#pragma once

// The tab on which the Icons and Titles window opens.
enum class IconsTitlesTab { icons, customIcons, titles };
