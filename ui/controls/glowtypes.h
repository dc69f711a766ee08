/*
 * Enumerations for the glow button's gradients, layouts, states, focus, trimming, anti-aliasing
 * and hint positions. Because the ordinals are stored, a new enumerator belongs at the end of its
 * list: inserting one earlier would shift the meaning of every stored value after it.
 */
#pragma once

// Value types of the glow button. The ordinals are the stored values.

enum TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };

enum TAdvButtonStyle { bsButton, bsCheck };

enum TButtonLayout {
    blGlyphLeft,
    blGlyphTop,
    blGlyphRight,
    blGlyphBottom,
    blGlyphLeftAdjusted,
    blGlyphRightAdjusted,
    blGlyphTopAdjusted,
    blGlyphBottomAdjusted
};

enum TDropDownPosition { dpRight, dpBottom };

enum TDropDownDirection { ddDown, ddRight };

enum TFocusType { ftBorder, ftHot, ftHotBorder, ftNone };

enum TButtonPosition { bpStandalone, bpLeft, bpMiddle, bpRight };

enum TGlowButtonState { gsNormal, gsHot, gsDown };

enum TButtonSizeState { bsGlyph, bsLabel, bsLarge };

enum TImageListType { ipActionList, ipOwnLists };

enum TAntiAlias { aaNone, aaClearType, aaAntiAlias };

enum TStringTrimming {
    StringTrimmingNone,
    StringTrimmingCharacter,
    StringTrimmingWord,
    StringTrimmingEllipsisCharacter,
    StringTrimmingEllipsisWord,
    StringTrimmingEllipsisPath
};

enum TShortCutHintPos { shpLeft, shpTop, shpRight, shpBottom };
