#pragma once

// The plain fields of QJNode, in declaration order: each has a getter and a
// setter that read and write the field and do nothing else, and an entry in the
// node's key-path field table. One list serves both, so a field cannot be
// reachable by key path with a type other than the one it is stored with.
//
// X(Type, name, Getter, Setter, Kind, Flags, Initial)
//   Kind   the key-path value kind (QJNodeFieldKind)
//   Flags  Settable: a key path may store it; PlistForm: a "default###" field of
//          the block property-list form (the only fields a drop may set)
//   Initial the value after construction
//
// Fields with behaviour of their own (tree links, plug-in, node number, editing,
// the clouded flag, the block type, caches and timers) are written by hand.
#define QJ_NODE_FIELDS(X) \
    X(QVariant, attributedText, attributedText, setAttributedText, StyledText, Settable, QVariant()) \
    X(QString, uid, uid, setUid, String, 0, QString()) \
    X(bool, globalProperties, globalProperties, setGlobalProperties, Bool, Settable, false) \
    X(QString, globalPropertiesId, globalPropertiesId, setGlobalPropertiesId, String, Settable, QString()) \
    X(bool, globalContent, globalContent, setGlobalContent, Bool, Settable, false) \
    X(QString, globalContentId, globalContentId, setGlobalContentId, String, Settable, QString()) \
    X(bool, templateMutable, templateMutable, setTemplateMutable, Bool, Settable, true) \
    X(QString, sliceUid, sliceUid, setSliceUid, String, 0, QString()) \
    X(QString, cachedInnerElementClass, cachedInnerElementClass, setCachedInnerElementClass, String, 0, QString()) \
    X(QString, templateHTML, templateHTML, setTemplateHTML, String, 0, QStringLiteral("%cairn%")) \
    X(int, hoverState, hoverState, setHoverState, Int, 0, 0) \
    X(int, width, width, setWidth, Int, Settable | PlistForm, 100) \
    X(int, fixedWidth, fixedWidth, setFixedWidth, Int, Settable | PlistForm, 250) \
    X(int, widthMode, widthMode, setWidthMode, Int, Settable | PlistForm, 0) \
    X(int, position, position, setPosition, Int, Settable, 1) \
    X(int, backgroundMode, backgroundMode, setBackgroundMode, Int, Settable | PlistForm, 0) \
    X(QColor, backgroundColor, backgroundColor, setBackgroundColor, Color, Settable | PlistForm, opaqueBlack()) \
    X(QUrl, backgroundImage, backgroundImage, setBackgroundImage, URL, Settable | PlistForm, QUrl()) \
    X(bool, borderAdvanced, borderAdvanced, setBorderAdvanced, Bool, Settable | PlistForm, false) \
    X(QColor, borderColor, borderColor, setBorderColor, Color, Settable | PlistForm, opaqueBlack()) \
    X(int, borderWidth, borderWidth, setBorderWidth, Int, Settable | PlistForm, 0) \
    X(int, borderWidthTop, borderWidthTop, setBorderWidthTop, Int, Settable | PlistForm, 0) \
    X(int, borderWidthBottom, borderWidthBottom, setBorderWidthBottom, Int, Settable | PlistForm, 0) \
    X(int, borderWidthLeft, borderWidthLeft, setBorderWidthLeft, Int, Settable | PlistForm, 0) \
    X(int, borderWidthRight, borderWidthRight, setBorderWidthRight, Int, Settable | PlistForm, 0) \
    X(bool, borderRadiusAdvanced, borderRadiusAdvanced, setBorderRadiusAdvanced, Bool, Settable | PlistForm, false) \
    X(int, borderRadius, borderRadius, setBorderRadius, Int, Settable | PlistForm, 0) \
    X(int, borderRadiusTopLeft, borderRadiusTopLeft, setBorderRadiusTopLeft, Int, Settable | PlistForm, 0) \
    X(int, borderRadiusTopRight, borderRadiusTopRight, setBorderRadiusTopRight, Int, Settable | PlistForm, 0) \
    X(int, borderRadiusBottomLeft, borderRadiusBottomLeft, setBorderRadiusBottomLeft, Int, Settable | PlistForm, 0) \
    X(int, borderRadiusBottomRight, borderRadiusBottomRight, setBorderRadiusBottomRight, Int, Settable | PlistForm, 0) \
    X(bool, marginAdvanced, marginAdvanced, setMarginAdvanced, Bool, Settable | PlistForm, false) \
    X(int, marginWidth, marginWidth, setMarginWidth, Int, Settable | PlistForm, 0) \
    X(int, marginWidthTop, marginWidthTop, setMarginWidthTop, Int, Settable | PlistForm, 0) \
    X(int, marginWidthBottom, marginWidthBottom, setMarginWidthBottom, Int, Settable | PlistForm, 0) \
    X(int, marginWidthLeft, marginWidthLeft, setMarginWidthLeft, Int, Settable | PlistForm, 0) \
    X(int, marginWidthRight, marginWidthRight, setMarginWidthRight, Int, Settable | PlistForm, 0) \
    X(bool, paddingAdvanced, paddingAdvanced, setPaddingAdvanced, Bool, Settable | PlistForm, false) \
    X(int, paddingWidth, paddingWidth, setPaddingWidth, Int, Settable | PlistForm, 0) \
    X(int, paddingWidthTop, paddingWidthTop, setPaddingWidthTop, Int, Settable | PlistForm, 0) \
    X(int, paddingWidthBottom, paddingWidthBottom, setPaddingWidthBottom, Int, Settable | PlistForm, 0) \
    X(int, paddingWidthLeft, paddingWidthLeft, setPaddingWidthLeft, Int, Settable | PlistForm, 0) \
    X(int, paddingWidthRight, paddingWidthRight, setPaddingWidthRight, Int, Settable | PlistForm, 0) \
    X(bool, renderEnable, renderEnable, setRenderEnable, Bool, Settable, true) \
    X(bool, renderJavaScript, renderJavaScript, setRenderJavaScript, Bool, Settable, true) \
    X(bool, renderGantry, renderGantry, setRenderGantry, Bool, Settable, false) \
    X(bool, locked, isLocked, setLocked, Bool, Settable, false) \
    X(bool, hidden, isHidden, setHidden, Bool, Settable, false) \
    X(QVariantList, customItems, customItems, setCustomItems, Value, 0, QVariantList()) \
    X(QVariantMap, custom, custom, setCustom, Value, 0, QVariantMap()) \
    X(QVariantMap, defaults, defaults, setDefaults, Value, 0, QVariantMap()) \
    X(QVariantMap, imageCaches, imageCaches, setImageCaches, Value, 0, QVariantMap()) \
    X(QString, innerCache, innerCache, setInnerCache, String, 0, QString()) \
    X(std::optional<RWLink>, link, link, setLink, Link, Settable, std::nullopt)
