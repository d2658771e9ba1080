/*
 * Keeps the library's message texts together as compile-time constants, without any logic of its
 * own. Each constant is an inline view of a string literal, so the files that include the header
 * share one definition and no text is allocated or built at start-up. A text with placeholders is
 * a pattern: the caller has to supply arguments of the right kind in the order in which they
 * stand, so changing a placeholder means changing its callers too.
 */
#pragma once
// Message texts of the photo metadata library. Format() fills "%s" and "%d".
// The texts keep their wording exactly (full stops, quotes, "an rational").
// Tag descriptions and lookup texts of the tag tables live in their own
// generated files beside the tables.
#include <string_view>

// Image container and JPEG segments
inline constexpr std::string_view rsFileNotFound = "File \"%s\" not found.";
inline constexpr std::string_view rsUnknownImageFormat = "Unknown image format.";
// Adjacent literals are joined without a separator, so the space at the end of a piece is part of
// the sentence.
inline constexpr std::string_view rsImageDataFileNotSpecified =
    "The metadata structure is not linked to an image. Specify the name of the file "
    "providing the image data.";
inline constexpr std::string_view rsImageDataFileNotExisting =
    "File \"%s\" providing the image data does not exist.";
inline constexpr std::string_view rsImageFormatNotSupported =
    "The metadata structure cannot be saved because the file format of the receiving file "
    "is not known or not supported.";
inline constexpr std::string_view rsWritingNotImplemented = "Writing of %s files not yet implemented.";
inline constexpr std::string_view rsIncompleteJpegSegmentHeader =
    "Defective JPEG structure: Incomplete segment header";
// The dollar sign is literal text that marks a hexadecimal number; it is not a placeholder.
inline constexpr std::string_view rsJpegSegmentMarkerExpected =
    "Defective JPEG structure: Segment marker ($FF) expected.";
// The length field counts its own two bytes, so a value of 0 or 1 cannot be right. In printf
// notation %.2x gives at least two hexadecimal digits, so marker E1 reads "$FFe1".
inline constexpr std::string_view rsJpegSegmentLengthTooSmall =
    "Defective JPEG structure: Segment length below 2 in segment $FF%.2x.";
// The position is printed in decimal, unlike the hexadecimal marker codes in the neighbouring
// texts.
inline constexpr std::string_view rsJpegSegmentDamaged =
    "A JPEG segment is damaged: no marker at position %d.";
// A larger EXIF segment shifts all that follows it, and offsets that point into the data behind
// the image would then miss their target.
inline constexpr std::string_view rsTrailerWouldMove =
    "The photo holds data after its image that offsets point at; its EXIF segment would have to grow and move them.";
inline constexpr std::string_view rsJpegCompressedDataWriting = "Writing error of compressed data.";
inline constexpr std::string_view rsJpegReadWriteErrorInSegment = "Read/write error in segment $FF%.2x";
// 65535 is the largest number the two-byte length field can hold, and it includes these two bytes,
// which leaves 65533 for the content.
inline constexpr std::string_view rsSegmentTooLarge =
    "Metadata segment too large: %d bytes, a JPEG segment holds at most 65535.";
inline constexpr std::string_view rsCannotOpenFile = "Cannot open file \"%s\".";
inline constexpr std::string_view rsCannotWriteFile = "Cannot write file \"%s\".";
inline constexpr std::string_view rsNoExifWriter =
    "The EXIF data cannot be saved: no EXIF writer is available.";
inline constexpr std::string_view rsNoIptcWriter =
    "The IPTC data cannot be saved: no IPTC writer is available.";
// A bare format name without a sentence around it, so it can also serve as an argument of another
// text.
inline constexpr std::string_view rsTiffFormatName = "TIFF";

// Tag definitions and tags
inline constexpr std::string_view rsTagTypeNotSupported = "[TTagDefList.AddTag] TagType not supported.";
// The texts from here to the rational array one report a failed read of a tag as a given type; the
// placeholder takes the tag's name.
inline constexpr std::string_view rsTagNoFloat = "Tag \"%s\" does not return a float value";
inline constexpr std::string_view rsTagNoFloatArray = "Tag \"%s\" does not return a float array.";
inline constexpr std::string_view rsTagNoInteger = "Tag \"%s\" does not return an integer";
inline constexpr std::string_view rsTagNoIntegerArray = "Tag \"%s\" does not return an integer array.";
inline constexpr std::string_view rsTagNoRational = "Tag \"%s\" does not return a rational value";
inline constexpr std::string_view rsTagNoRationalArray = "Tag \"%s\" does not return a rational array.";
// The counterparts for writing: the value offered has a type that the named tag does not accept.
inline constexpr std::string_view rsTagNoFloatAssign = "Cannot assign a float value to tag \"%s\".";
inline constexpr std::string_view rsTagNoFloatArrayAssign = "Cannot assign a float array to tag \"%s\".";
inline constexpr std::string_view rsTagNoIntegerAssign = "Cannot assign an integer value to tag \"%s\".";
inline constexpr std::string_view rsTagNoIntegerArrayAssign =
    "Cannot assign an integer array to tag \"%s\".";
inline constexpr std::string_view rsTagNoRationalAssign = "Cannot assign an rational value to tag \"%s\".";
inline constexpr std::string_view rsTagNoRationalArrayAssign =
    "Cannot assign a rational array to tag \"%s\".";
// Two placeholders of different kinds: the number comes first, then the tag's name.
inline constexpr std::string_view rsValueOutOfRange = "Value %d out of range for tag \"%s\"";
inline constexpr std::string_view rsTagTypeNotAllowedInteger = "TagType not allowed for TIntegerTag";
inline constexpr std::string_view rsUnknownTagValue = "Unknown value in tag \"%s\"";
inline constexpr std::string_view rsTagTypeNotAllowedFloat = "TagType not allowed for TFloatTag";
// The same message as the one before, for places where the tag's name is known.
inline constexpr std::string_view rsTagTypeNotAllowedFloatNamed = "TagType not allowed for TFloatTag \"%s\"";
// Both parts of an unsigned rational are unsigned integers, so there is nowhere to store a sign.
inline constexpr std::string_view rsNegativeUnsignedRational = "No negative values for unsigned-rational tags.";
// For a single value; the next text is its form for a tag with several values.
inline constexpr std::string_view rsTagNonIntegerValue = "Tag \"%s\" has a non-integer value.";
inline constexpr std::string_view rsTagNonIntegerValues = "Tag \"%s\" contains non-integer values.";

// EXIF special tags
inline constexpr std::string_view rsJisUserCommentNotSupported = "JIS-encoded user comment is not supported.";
// The placeholder takes the rejected input itself, shown between quotes so that stray spaces are
// visible.
inline constexpr std::string_view rsInvalidGPSPositionString = "\"%s\" is not a valid GPS position string.";
inline constexpr std::string_view rsTagTypeNotAllowedMakerNoteInteger =
    "Tag type not allowed for TMakerNoteIntegerTag";
inline constexpr std::string_view rsTagTypeNotAllowedMakerNoteFloat =
    "Tag type not allowed for TMakerNoteFloatTag";
// This and the next text stand in for a value and are not error messages, hence the lower case and
// the missing full stop.
inline constexpr std::string_view rsManualExposure = "(manual)";
inline constexpr std::string_view rsUndefinedValue = "undef";

// Utilities
inline constexpr std::string_view rsRangeCheckError = "Range check error.";
