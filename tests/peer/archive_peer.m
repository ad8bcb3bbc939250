// A second, independent implementation of the keyed-archive format, on
// GNUstep's Foundation: it writes the shared table of named values, checks an
// archive against that table, and lists the node tree of a page archive.
//
//   archive_peer write FILE   the table, as a root dictionary of named values
//   archive_peer check FILE   one line per name: "name ok" or "name differs: ..."
//   archive_peer nodes FILE   the node tree stored under "root" in FILE (an
//                             archive, or a page's saved property list that
//                             holds one), one node a line in
//                             tree order: depth, stored class, number, block type
//
// The table here and the one in archive_peer_test.cpp list the same names and
// values; what GNUstep cannot hold (a NaN, a lone surrogate, the unsigned
// values above the signed 64-bit range) is only in the other table.
#import <Foundation/Foundation.h>

#include <math.h>

static NSDate *utcDate(NSString *text)
{
    NSDateFormatter *formatter = [[NSDateFormatter alloc] init];
    [formatter setTimeZone:[NSTimeZone timeZoneWithName:@"UTC"]];
    [formatter setDateFormat:@"yyyy-MM-dd'T'HH:mm:ss.SSS"];
    return [formatter dateFromString:text];
}

static NSString *units(const unichar *characters, NSUInteger length)
{
    return [NSString stringWithCharacters:characters length:length];
}

static NSDictionary *table(void)
{
    static const unichar nul[] = {'a', 0, 'b'};
    static const unichar astral[] = {0xD834, 0xDD1E, ' ', 0xD83D, 0xDE00};
    static const unsigned char someBytes[] = {0, 1, 2, 0xFF, 0};
    NSMutableDictionary *values = [NSMutableDictionary dictionary];
    [values setObject:@"" forKey:@"string empty"];
    [values setObject:@"plain text" forKey:@"string ascii"];
    [values setObject:@"caf\u00e9 cr\u00e8me" forKey:@"string latin"];
    [values setObject:@"\u6587\u5b57" forKey:@"string cjk"];
    [values setObject:units(astral, 5) forKey:@"string astral"];
    [values setObject:units(nul, 3) forKey:@"string nul"];
    [values setObject:[NSMutableString stringWithString:@"mutable"] forKey:@"string mutable"];

    [values setObject:[NSNumber numberWithInt:0] forKey:@"int 0"];
    [values setObject:[NSNumber numberWithInt:-1] forKey:@"int -1"];
    [values setObject:[NSNumber numberWithChar:-128] forKey:@"int8 min"];
    [values setObject:[NSNumber numberWithChar:127] forKey:@"int8 max"];
    [values setObject:[NSNumber numberWithUnsignedChar:255] forKey:@"uint8 max"];
    [values setObject:[NSNumber numberWithShort:-32768] forKey:@"int16 min"];
    [values setObject:[NSNumber numberWithShort:32767] forKey:@"int16 max"];
    [values setObject:[NSNumber numberWithUnsignedShort:65535] forKey:@"uint16 max"];
    [values setObject:[NSNumber numberWithInt:INT32_MIN] forKey:@"int32 min"];
    [values setObject:[NSNumber numberWithInt:INT32_MAX] forKey:@"int32 max"];
    [values setObject:[NSNumber numberWithUnsignedInt:UINT32_MAX] forKey:@"uint32 max"];
    [values setObject:[NSNumber numberWithLongLong:INT64_MIN] forKey:@"int64 min"];
    [values setObject:[NSNumber numberWithLongLong:INT64_MAX] forKey:@"int64 max"];

    [values setObject:[NSNumber numberWithDouble:0.1] forKey:@"real 0.1"];
    [values setObject:[NSNumber numberWithDouble:-0.0] forKey:@"real -0"];
    [values setObject:[NSNumber numberWithDouble:1.7976931348623157e308] forKey:@"real max"];
    [values setObject:[NSNumber numberWithDouble:5e-324] forKey:@"real smallest"];
    [values setObject:[NSNumber numberWithDouble:INFINITY] forKey:@"real +inf"];
    [values setObject:[NSNumber numberWithDouble:-INFINITY] forKey:@"real -inf"];
    [values setObject:[NSNumber numberWithFloat:1.5f] forKey:@"float 1.5"];

    [values setObject:[NSNumber numberWithBool:YES] forKey:@"bool true"];
    [values setObject:[NSNumber numberWithBool:NO] forKey:@"bool false"];

    [values setObject:[NSData data] forKey:@"data empty"];
    [values setObject:[NSData dataWithBytes:someBytes length:sizeof someBytes] forKey:@"data bytes"];
    [values setObject:[NSMutableData dataWithBytes:someBytes length:sizeof someBytes] forKey:@"data mutable"];

    [values setObject:utcDate(@"2024-02-29T12:34:56.789") forKey:@"date fraction"];
    [values setObject:utcDate(@"1969-07-20T20:17:40.000") forKey:@"date before 2001"];
    [values setObject:[NSDate dateWithTimeIntervalSinceReferenceDate:0] forKey:@"date reference"];
    [values setObject:[NSDate dateWithTimeIntervalSinceReferenceDate:1.0004] forKey:@"date sub-millisecond"];
    [values setObject:[NSDate distantPast] forKey:@"date distant past"];
    [values setObject:[NSDate distantFuture] forKey:@"date distant future"];

    [values setObject:[NSArray array] forKey:@"list empty"];
    [values setObject:[NSDictionary dictionary] forKey:@"dictionary empty"];
    NSArray *inner = [NSArray arrayWithObjects:[NSNumber numberWithDouble:3.5], [NSNumber numberWithBool:YES], nil];
    NSArray *list = [NSArray arrayWithObjects:[NSNumber numberWithInt:1], @"two", inner, nil];
    NSDictionary *map = [NSDictionary dictionaryWithObject:[@"v" dataUsingEncoding:NSUTF8StringEncoding] forKey:@"k"];
    [values setObject:[NSDictionary dictionaryWithObjectsAndKeys:list, @"list", map, @"map", nil] forKey:@"nested"];
    NSMutableArray *shared = [NSMutableArray arrayWithObjects:@"shared", [NSNumber numberWithInt:2], nil];
    [values setObject:[NSDictionary dictionaryWithObjectsAndKeys:shared, @"first", shared, @"second", nil] forKey:@"shared"];
    [values setObject:[NSNull null] forKey:@"null"];

    [values setObject:[NSURL URLWithString:@"https://example.com/a/b?c=d#e"] forKey:@"url web"];
    [values setObject:[NSURL URLWithString:@"file:///tmp/my%20image.png"] forKey:@"url file"];
    [values setObject:[NSURL URLWithString:@"images/photo%201.png"] forKey:@"url relative"];
    [values setObject:[NSURL URLWithString:@"a.png" relativeToURL:[NSURL URLWithString:@"https://example.com/dir/"]] forKey:@"url with base"];
    [values setObject:[NSURL URLWithString:@"mailto:someone@example.com"] forKey:@"url mailto"];
    [values setObject:[NSURL URLWithString:@"https://example.com/caf%C3%A9?q=%E6%96%87"] forKey:@"url international"];
    // Spelled otherwise than the coder writes URLs: it reports the change.
    [values setObject:[NSURL URLWithString:@"Http://Example.ORG/%7euser/"] forKey:@"url spelled"];
    return values;
}

static BOOL isReal(NSNumber *number)
{
    const char *type = [number objCType];
    return strcmp(type, @encode(double)) == 0 || strcmp(type, @encode(float)) == 0;
}

static NSString *describe(id value)
{
    if ([value isKindOfClass:[NSNumber class]])
        return [NSString stringWithFormat:@"%@ (%s)", value, [value objCType]];
    if ([value isKindOfClass:[NSDate class]])
        return [NSString stringWithFormat:@"date %.17g", [value timeIntervalSinceReferenceDate]];
    return [NSString stringWithFormat:@"%@ (%@)", value, NSStringFromClass([value class])];
}

static BOOL same(id expected, id actual)
{
    if ([expected isKindOfClass:[NSNumber class]]) {
        if (![actual isKindOfClass:[NSNumber class]])
            return NO;
        // Booleans stay booleans and reals stay reals; a real compares bit for
        // bit, so -0 and the infinities count.
        const BOOL expectedBool = strcmp([expected objCType], @encode(BOOL)) == 0;
        const BOOL actualBool = strcmp([actual objCType], @encode(BOOL)) == 0;
        if (expectedBool != actualBool || isReal(expected) != isReal(actual))
            return NO;
        if (isReal(expected)) {
            const double a = [expected doubleValue], b = [actual doubleValue];
            return a == b && signbit(a) == signbit(b);
        }
        // Unsigned values above the signed range compare as unsigned.
        return [expected unsignedLongLongValue] == [actual unsignedLongLongValue]
               && [expected longLongValue] == [actual longLongValue];
    }
    if ([expected isKindOfClass:[NSDate class]])
        return [actual isKindOfClass:[NSDate class]]
               && [expected timeIntervalSinceReferenceDate] == [actual timeIntervalSinceReferenceDate];
    if ([expected isKindOfClass:[NSURL class]])
        return [actual isKindOfClass:[NSURL class]] && [[expected absoluteString] isEqual:[actual absoluteString]];
    if ([expected isKindOfClass:[NSArray class]]) {
        if (![actual isKindOfClass:[NSArray class]] || [expected count] != [actual count])
            return NO;
        for (NSUInteger i = 0; i < [expected count]; ++i) {
            if (!same([expected objectAtIndex:i], [actual objectAtIndex:i]))
                return NO;
        }
        return YES;
    }
    if ([expected isKindOfClass:[NSDictionary class]]) {
        if (![actual isKindOfClass:[NSDictionary class]] || [expected count] != [actual count])
            return NO;
        for (id key in expected) {
            if (!same([expected objectForKey:key], [actual objectForKey:key]))
                return NO;
        }
        return YES;
    }
    return [expected isEqual:actual];
}

static int check(NSString *path)
{
    NSData *data = [NSData dataWithContentsOfFile:path];
    NSDictionary *read = nil;
    @try {
        read = [NSKeyedUnarchiver unarchiveObjectWithData:data];
    } @catch (NSException *exception) {
        printf("archive refused: %s\n", [[exception reason] UTF8String]);
        return 1;
    }
    if (![read isKindOfClass:[NSDictionary class]]) {
        printf("archive refused: the root is not a dictionary\n");
        return 1;
    }
    NSDictionary *expected = table();
    for (NSString *name in [[expected allKeys] sortedArrayUsingSelector:@selector(compare:)]) {
        id actual = [read objectForKey:name];
        if (!actual)
            printf("%s missing\n", [name UTF8String]);
        else if (same([expected objectForKey:name], actual))
            printf("%s ok\n", [name UTF8String]);
        else
            printf("%s differs: %s\n", [name UTF8String], [describe(actual) UTF8String]);
    }
    id shared = [read objectForKey:@"shared"];
    if ([shared isKindOfClass:[NSDictionary class]])
        printf("shared is one object %s\n", [shared objectForKey:@"first"] == [shared objectForKey:@"second"] ? "yes" : "no");
    return 0;
}

// Stands in for every node class and for the values a node holds that
// Foundation alone has no class for; keeps the keys the tree listing needs.
@interface PeerNode : NSObject
{
    NSString *storedClass;
    NSString *uid;
    NSString *nid;
    NSString *libUID;
    NSArray *children;
}
- (NSString *)storedClass;
- (void)setStoredClass:(NSString *)name;
- (NSString *)uid;
- (NSString *)nid;
- (NSString *)libUID;
- (NSArray *)children;
@end

@implementation PeerNode
- (id)initWithCoder:(NSCoder *)coder
{
    if ((self = [super init])) {
        uid = [[coder decodeObjectForKey:@"uid"] copy];
        nid = [[coder decodeObjectForKey:@"newNid"] copy];
        libUID = [[coder decodeObjectForKey:@"libUID"] copy];
        children = [[coder decodeObjectForKey:@"children"] retain];
    }
    return self;
}
- (NSString *)storedClass
{
    return storedClass;
}
- (void)setStoredClass:(NSString *)name
{
    storedClass = [name copy];
}
- (NSString *)uid
{
    return uid;
}
- (NSString *)nid
{
    return nid;
}
- (NSString *)libUID
{
    return libUID;
}
- (NSArray *)children
{
    return children;
}
@end

@interface PeerValue : NSObject
@end

@implementation PeerValue
- (id)initWithCoder:(NSCoder *)coder
{
    return [super init];
}
@end

static void listNode(id node, int depth)
{
    if (![node isKindOfClass:[PeerNode class]])
        return;
    PeerNode *peerNode = node;
    printf("%d %s %s %s\n", depth, [[peerNode storedClass] UTF8String], [[peerNode nid] UTF8String],
           [peerNode libUID] ? [[peerNode libUID] UTF8String] : "-");
    for (id child in [peerNode children])
        listNode(child, depth + 1);
}

// The keyed archive itself, or the first one held as data inside the property list.
static NSData *findArchive(id plist)
{
    if ([plist isKindOfClass:[NSDictionary class]])
        plist = [plist allValues];
    if ([plist isKindOfClass:[NSArray class]]) {
        for (id element in plist) {
            NSData *found = findArchive(element);
            if (found)
                return found;
        }
        return nil;
    }
    if (![plist isKindOfClass:[NSData class]])
        return nil;
    id inner = [NSPropertyListSerialization propertyListWithData:plist options:0 format:NULL error:NULL];
    if ([inner isKindOfClass:[NSDictionary class]] && [inner objectForKey:@"$archiver"])
        return plist;
    return findArchive(inner);
}

// The class each node was stored as, by uid, read from the archive itself:
// the substitute class answers only what it decoded.
static int nodes(NSString *path, NSString *key)
{
    NSData *data = [NSData dataWithContentsOfFile:path];
    data = findArchive(data);
    NSKeyedUnarchiver *unarchiver = nil;
    id root = nil;
    @try {
        unarchiver = [[NSKeyedUnarchiver alloc] initForReadingWithData:data];
        // Every class Foundation lacks is read through a stand-in: nodes as
        // PeerNode, the rest (colours, fonts, links) as PeerValue.
        NSDictionary *archive = [NSPropertyListSerialization propertyListWithData:data options:0 format:NULL error:NULL];
        for (id object in [archive objectForKey:@"$objects"]) {
            if (![object isKindOfClass:[NSDictionary class]] || ![object objectForKey:@"$classname"])
                continue;
            NSString *name = [object objectForKey:@"$classname"];
            if (NSClassFromString(name))
                continue;
            const BOOL node = [[object objectForKey:@"$classes"] containsObject:@"QJNode"];
            [unarchiver setClass:node ? [PeerNode class] : [PeerValue class] forClassName:name];
        }
        root = [unarchiver decodeObjectForKey:key];
        [unarchiver finishDecoding];
    } @catch (NSException *exception) {
        printf("archive refused: %s\n", [[exception reason] UTF8String]);
        return 1;
    }
    NSDictionary *plist = [NSPropertyListSerialization propertyListWithData:data options:0 format:NULL error:NULL];
    NSArray *objects = [plist objectForKey:@"$objects"];
    NSMutableDictionary *classByUid = [NSMutableDictionary dictionary];
    for (id object in objects) {
        if (![object isKindOfClass:[NSDictionary class]] || ![object objectForKey:@"uid"] || ![object objectForKey:@"$class"])
            continue;
        id uidRef = [object objectForKey:@"uid"];
        id classRef = [object objectForKey:@"$class"];
        // GNUstep reads a property-list UID as an NSDictionary {"CF$UID": n}.
        NSUInteger uidIndex = [[uidRef valueForKey:@"CF$UID"] unsignedIntegerValue];
        NSUInteger classIndex = [[classRef valueForKey:@"CF$UID"] unsignedIntegerValue];
        [classByUid setObject:[[objects objectAtIndex:classIndex] objectForKey:@"$classname"]
                       forKey:[objects objectAtIndex:uidIndex]];
    }
    NSMutableArray *pending = [NSMutableArray arrayWithObject:root ? root : [NSNull null]];
    while ([pending count]) {
        id node = [pending objectAtIndex:0];
        [pending removeObjectAtIndex:0];
        if (![node isKindOfClass:[PeerNode class]])
            continue;
        NSString *stored = [classByUid objectForKey:[node uid]];
        [node setStoredClass:stored ? stored : @"?"];
        if ([node children])
            [pending addObjectsFromArray:[node children]];
    }
    if (![root isKindOfClass:[PeerNode class]]) {
        printf("no node under \"%s\"\n", [key UTF8String]);
        return 1;
    }
    listNode(root, 0);
    return 0;
}

static int run(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: archive_peer write|check|nodes FILE\n");
        return 2;
    }
    NSString *mode = [NSString stringWithUTF8String:argv[1]];
    NSString *path = [NSString stringWithUTF8String:argv[2]];
    if ([mode isEqual:@"write"]) {
        NSData *data = [NSKeyedArchiver archivedDataWithRootObject:table()];
        return [data writeToFile:path atomically:YES] ? 0 : 1;
    }
    if ([mode isEqual:@"check"])
        return check(path);
    if ([mode isEqual:@"nodes"])
        return nodes(path, @"root");
    fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}

int main(int argc, char **argv)
{
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    const int status = run(argc, argv);
    [pool drain];
    return status;
}
