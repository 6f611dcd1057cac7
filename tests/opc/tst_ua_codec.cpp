// The OPC UA binary encoding: values survive a round trip, and short or lying buffers are
// rejected with DecodeError instead of being read past their end.
#include "opc/ua/binary_codec.h"
#include "opc/ua/ua_client.h"

#include <QtTest>

#include <functional>

using namespace opcua;

// Encodes values with Encoder, decodes them with Decoder and compares both the results and the
// exact bytes, then feeds the decoder cut or contradictory buffers that must end in DecodeError.
// The metatype declarations let these types travel as test columns from the _data slots to QFETCH.
// expectEveryPrefixRejected reuses valid encodings as a source of short ones. The last two tests
// use a UaClient that is never connected, to check how tag names become node ids and how a call
// without a connection fails.
Q_DECLARE_METATYPE(opcua::Value)
Q_DECLARE_METATYPE(opcua::NodeId)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::function<void(opcua::Decoder&)>)

namespace {

// Takes ints so that values above 127 can be listed without a narrowing error, and keeps zero
// bytes, which a string literal would lose.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list)
        out.push_back(static_cast<char>(b));
    return out;
}

// Every strict prefix of an encoding must be refused.
void expectEveryPrefixRejected(const std::string& encoded, const std::function<void(Decoder&)>& decode) {
    // Stops one short of the full size: for a two-byte node id it tries 0 and 1 bytes. The Decoder
    // is told only n, so reading further would be an overrun, even though the memory behind it
    // exists.
    for (size_t n = 0; n < encoded.size(); ++n) {
        Decoder d(encoded.data(), n);
        bool rejected = false;
        try {
            decode(d);
        } catch (const DecodeError&) {
            rejected = true;
        }
        // A failure leaves this helper, not the test that called it, but Qt Test still records the
        // test as failed.
        QVERIFY2(rejected, qPrintable(QString("prefix of %1 bytes was accepted").arg(n)));
    }
}

} // namespace

class TestUaCodec : public QObject {
    Q_OBJECT

private slots:
    void variantRoundTrip_data() {
        QTest::addColumn<Value>("value");
        QTest::newRow("null") << Value{};
        QTest::newRow("boolean") << Value{true};
        QTest::newRow("int32 negative") << Value{int32_t{-123456}};
        QTest::newRow("uint32 max") << Value{uint32_t{0xFFFFFFFFu}};
        // Needs more than 32 bits and is negative, so a truncated or unsigned path would change
        // it.
        QTest::newRow("int64") << Value{int64_t{-0x123456789ALL}};
        QTest::newRow("double") << Value{3.25};
        QTest::newRow("empty string") << Value{std::string()};
        // The accented letters take two bytes each, so the length prefix must count bytes, not
        // characters.
        QTest::newRow("utf-8 string") << Value{std::string("Lingüiça 1,5 kg")};
    }
    // Wraps the value in a DataValue with a status and a source time, so that these optional
    // fields are on the wire too. The leading mask byte announces the fields, which is why a cut
    // anywhere, even between two fields, can be recognised and must be refused.
    void variantRoundTrip() {
        QFETCH(Value, value);
        Encoder e;
        DataValue dv;
        dv.value = value;
        dv.hasValue = true;
        dv.status = 0x40000000u; // uncertain
        dv.sourceTimestamp = 133000000000000000LL;
        e.writeDataValue(dv);
        Decoder d(e.bytes());
        const DataValue back = d.readDataValue();
        // Nothing may be left over; a field read too short could otherwise pass unnoticed.
        QCOMPARE(d.remaining(), size_t{0});
        QVERIFY(back.hasValue);
        QVERIFY(back.value == value);
        QCOMPARE(back.status, dv.status);
        QCOMPARE(back.sourceTimestamp, dv.sourceTimestamp);
        expectEveryPrefixRejected(e.bytes(), [](Decoder& p) { p.readDataValue(); });
    }

    void nodeIdEncodings_data() {
        QTest::addColumn<NodeId>("node");
        QTest::addColumn<std::string>("encoded");
        QTest::newRow("two-byte") << NodeId::numericId(0, 85) << bytes({0x00, 85});
        // The rows step through the forms as numbers grow: 1234 is 0x04D2, stored low byte first
        // as D2 04.
        QTest::newRow("four-byte") << NodeId::numericId(2, 1234) << bytes({0x01, 2, 0xD2, 0x04});
        // Namespace 300 does not fit in one byte and 70000 does not fit in two, so the full form
        // is needed: 2C 01, then 70 11 01 00.
        QTest::newRow("numeric") << NodeId::numericId(300, 70000)
                                 << bytes({0x02, 0x2C, 0x01, 0x70, 0x11, 0x01, 0x00});
        QTest::newRow("string") << NodeId::stringId(1, "DTR")
                                << bytes({0x03, 1, 0, 3, 0, 0, 0, 'D', 'T', 'R'});
    }
    void nodeIdEncodings() {
        QFETCH(NodeId, node);
        QFETCH(std::string, encoded);
        Encoder e;
        e.writeNodeId(node);
        // Compares exact bytes, so choosing a longer form that still decodes correctly also fails.
        QCOMPARE(e.bytes(), encoded);
        Decoder d(encoded);
        QVERIFY(d.readNodeId() == node);
        expectEveryPrefixRejected(encoded, [](Decoder& p) { p.readNodeId(); });
    }

    void malformedInputIsRejected_data() {
        QTest::addColumn<std::string>("input");
        QTest::addColumn<std::function<void(Decoder&)>>("decode");
        const std::function<void(Decoder&)> string = [](Decoder& d) { d.readString(); };
        QTest::newRow("string longer than the buffer") << bytes({0x10, 0, 0, 0, 'a', 'b'}) << string;
        QTest::newRow("string length beyond the limit") << bytes({0xFF, 0xFF, 0xFF, 0x7F}) << string;
        // The length reads as -2. Only -1 has a meaning among negative lengths, the null string.
        QTest::newRow("negative string length") << bytes({0xFE, 0xFF, 0xFF, 0xFF}) << string;
        QTest::newRow("array count beyond the buffer")
            << bytes({0x00, 0x00, 0x00, 0x40, 1, 2, 3})
            << std::function<void(Decoder&)>([](Decoder& d) { d.readArrayLength(); });
        QTest::newRow("unknown NodeId encoding")
            << bytes({0x07, 0, 0}) << std::function<void(Decoder&)>([](Decoder& d) { d.readNodeId(); });
        const std::function<void(Decoder&)> variant = [](Decoder& d) { d.readVariant(); };
        // Well formed as an array of one Int32 holding 5; it is refused because the decoder takes
        // scalars only.
        QTest::newRow("variant array") << bytes({0x86, 1, 0, 0, 0, 5, 0, 0, 0}) << variant;
        QTest::newRow("variant of an unsupported type") << bytes({22, 0, 0, 0, 0}) << variant;
        // The mask announces a value and timestamps. After the Int32 value, 5 bytes remain where
        // the first timestamp needs 8.
        QTest::newRow("DataValue cut in its timestamp")
            << bytes({0x0D, 0x06, 1, 0, 0, 0, 0, 0, 0, 0, 0})
            << std::function<void(Decoder&)>([](Decoder& d) { d.readDataValue(); });
        // Each 0x40 announces another level inside it and the final zero closes the innermost, so
        // the buffer is complete. Only a limit on depth can reject it, before recursion uses up
        // the stack.
        std::string deep;
        for (int i = 0; i < 64; ++i)
            deep.push_back(0x40);
        deep.push_back(0x00);
        QTest::newRow("DiagnosticInfo nested without end")
            << deep << std::function<void(Decoder&)>([](Decoder& d) { d.skipDiagnosticInfo(); });
        QTest::newRow("ExtensionObject body longer than the buffer")
            << bytes({0x00, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 1})
            << std::function<void(Decoder&)>([](Decoder& d) { d.readExtensionObject(); });
    }
    void malformedInputIsRejected() {
        QFETCH(std::string, input);
        QFETCH(std::function<void(Decoder&)>, decode);
        Decoder d(input);
        QVERIFY_THROWS_EXCEPTION(DecodeError, decode(d));
    }

    void diagnosticAndExtensionObjectsAreSkipped() {
        // A response header carrying a full DiagnosticInfo, a string table and an extension
        // object, followed by a marker that must be read in place.
        Encoder e;
        // Seven mask bits announce four integers, a text, a status and a nested DiagnosticInfo,
        // which in turn carries one integer. Skipping one field too few or too many would shift
        // what follows.
        e.writeByte(0x7F);
        for (int i = 0; i < 4; ++i)
            e.writeInt32(i);
        e.writeString("info");
        e.writeUInt32(0x80340000u);
        e.writeByte(0x01);
        e.writeInt32(9);
        e.writeNodeId(NodeId::numericId(0, 300));
        e.writeByte(0x01);
        e.writeByteString("body");
        e.writeNodeId(NodeId::stringId(1, "Linha01.DSR"));
        e.writeByte(0x40); // ExpandedNodeId flags are fine here
        e.writeByte(0x10);
        e.writeUInt32(7);
        Decoder d(e.bytes());
        d.skipDiagnosticInfo();
        std::string body;
        QVERIFY(d.readExtensionObject(&body) == NodeId::numericId(0, 300));
        QCOMPARE(body, std::string("body"));
        QVERIFY(d.readNodeId() == NodeId::stringId(1, "Linha01.DSR"));
        // The 0x40 flag adds a server index after the two-byte id. The 7 is consumed but does not
        // appear in the returned node.
        QVERIFY(d.readExpandedNodeId() == NodeId::numericId(0, 0x10));
        QCOMPARE(d.remaining(), size_t{0});
    }

    void tagNamesMapToNodes_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("node");
        QTest::newRow("plain name in the default namespace") << "Linha01.DTR" << true << "ns=1;s=Linha01.DTR";
        QTest::newRow("full string NodeId") << "ns=2;s=Linha01.DTR" << true << "ns=2;s=Linha01.DTR";
        QTest::newRow("full numeric NodeId") << "ns=2;i=1234" << true << "ns=2;i=1234";
        QTest::newRow("namespace zero") << "i=85" << true << "i=85";
        // Only the first semicolon separates; the rest belongs to the identifier.
        QTest::newRow("string id with semicolons") << "ns=3;s=a;b=c" << true << "ns=3;s=a;b=c";
        // A namespace index has 16 bits, so 70000 must be refused and not wrapped to 4464.
        QTest::newRow("namespace out of range") << "ns=70000;i=1" << false << "";
        QTest::newRow("numeric id not a number") << "ns=2;i=12a" << false << "";
        QTest::newRow("missing identifier") << "ns=2;" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void tagNamesMapToNodes() {
        QFETCH(QString, tag);
        QFETCH(bool, valid);
        QFETCH(QString, node);
        UaClient client(ClientSettings{});
        NodeId id;
        const CallResult r = client.nodeForTag(tag.toStdString(), id);
        QCOMPARE(r.ok, valid);
        // A refused tag promises nothing about id, so it is compared only for valid rows.
        if (valid)
            QCOMPARE(QString::fromStdString(id.toString()), node);
    }

    void callsWithoutConnectionFailAtOnce() {
        // connect is deliberately not called: the read has to report the lack of a connection, not
        // open one itself.
        UaClient client(ClientSettings{"opc.tcp://127.0.0.1:1", 2000});
        Value v;
        const CallResult r = client.readTag("Linha01.DTR", v);
        QVERIFY(!r.ok);
        QVERIFY2(QString::fromStdString(r.error).contains("not connected"), r.error.c_str());
    }
};

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestUaCodec)
#include "tst_ua_codec.moc"
