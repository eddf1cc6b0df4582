#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "cli/options/mqtt_options.h"
#include "cli/output/home_assistant.h"

// poll --mqtt's parts that need no broker: the URL and its options, the
// topics, and Home Assistant's discovery messages.
namespace {

// The endpoint as one line, or the error.
QString Endpoint(const std::string& url) {
    const auto read = cli::ReadMqttUrl(url);
    if (const auto* error = std::get_if<std::string>(&read)) {
        return QString::fromStdString(*error);
    }
    const auto& endpoint = std::get<cli::MqttEndpoint>(read);
    return QStringLiteral("%1 %2 %3 user '%4'")
        .arg(endpoint.tls ? "tls" : "plain", QString::fromStdString(endpoint.host))
        .arg(endpoint.port)
        .arg(QString::fromStdString(endpoint.user));
}

QJsonObject Json(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

} // namespace

class TestCliMqttParts : public QObject {
    Q_OBJECT
private slots:
    void url_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("result");
        QTest::newRow("host") << "mqtt://broker"
                              << "plain broker 1883 user ''";
        QTest::newRow("user and port") << "mqtt://ha@10.0.0.5:1884"
                                       << "plain 10.0.0.5 1884 user 'ha'";
        QTest::newRow("tls default port") << "mqtts://broker.lan"
                                          << "tls broker.lan 8883 user ''";
        QTest::newRow("ipv6") << "mqtt://[::1]:1885"
                              << "plain ::1 1885 user ''";
        QTest::newRow("trailing slash") << "mqtt://broker/"
                                        << "plain broker 1883 user ''";
        QTest::newRow("password in the url")
            << "mqtt://ha:secret@broker"
            << "bad --mqtt 'mqtt://ha:secret@broker': the password goes in "
               "--mqtt-password-file, never on the command line";
        QTest::newRow("other scheme") << "http://broker"
                                      << "bad --mqtt 'http://broker': mqtt://[user@]host[:port] or "
                                         "mqtts://...";
        QTest::newRow("no scheme") << "broker:1883"
                                   << "bad --mqtt 'broker:1883': mqtt://[user@]host[:port] or "
                                      "mqtts://...";
        QTest::newRow("no host") << "mqtt://:1883"
                                 << "bad --mqtt 'mqtt://:1883': a host: mqtt://host or "
                                    "mqtt://user@host:port";
        QTest::newRow("port 0") << "mqtt://broker:0"
                                << "bad --mqtt 'mqtt://broker:0': a port of 1 to 65535";
        QTest::newRow("port too big")
            << "mqtt://broker:65536"
            << "bad --mqtt 'mqtt://broker:65536': mqtt://[user@]host[:port] or mqtts://...";
        QTest::newRow("a path") << "mqtt://broker/topic"
                                << "bad --mqtt 'mqtt://broker/topic': mqtt://[user@]host[:port], "
                                   "nothing after the port";
    }
    void url() {
        QFETCH(QString, url);
        QFETCH(QString, result);
        QCOMPARE(Endpoint(url.toStdString()), result);
    }

    // The options that go with --mqtt, and the password file.
    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("password"); // the file's text; none when empty
        QTest::addColumn<QString>("result");
        QTest::newRow("no --mqtt") << QStringList{} << ""
                                   << "none";
        QTest::newRow("defaults") << QStringList{"--mqtt", "mqtt://b"} << ""
                                  << "topic - prefix homeassistant password -";
        QTest::newRow("topic and prefix") << QStringList{"--mqtt",
                                                         "mqtt://b",
                                                         "--mqtt-topic",
                                                         "site/hall bus",
                                                         "--mqtt-discovery-prefix",
                                                         "ha"}
                                          << ""
                                          << "topic site/hall bus prefix ha password -";
        QTest::newRow("password, first line")
            << QStringList{"--mqtt", "mqtt://u@b", "--mqtt-password-file", "FILE"}
            << "s3cret: x\r\nsecond line\n"
            << "topic - prefix homeassistant password 's3cret: x'";
        QTest::newRow("password without a line end")
            << QStringList{"--mqtt", "mqtt://u@b", "--mqtt-password-file", "FILE"} << "pw"
            << "topic - prefix homeassistant password 'pw'";
        QTest::newRow("password but no user")
            << QStringList{"--mqtt", "mqtt://b", "--mqtt-password-file", "FILE"} << "pw"
            << "--mqtt-password-file needs a user in the URL: mqtt://user@host";
        QTest::newRow("password file missing")
            << QStringList{"--mqtt", "mqtt://u@b", "--mqtt-password-file", "FILE"} << ""
            << "cannot read the password file 'FILE'";
        QTest::newRow("topic without --mqtt") << QStringList{"--mqtt-topic", "x"} << ""
                                              << "--mqtt-topic needs --mqtt URL";
        QTest::newRow("password file without --mqtt")
            << QStringList{"--mqtt-password-file", "FILE"} << "pw"
            << "--mqtt-password-file needs --mqtt URL";
        QTest::newRow("wildcard topic")
            << QStringList{"--mqtt", "mqtt://b", "--mqtt-topic", "site/+"} << ""
            << "bad --mqtt-topic 'site/+': a topic without + or #, not beginning or ending "
               "with /";
        QTest::newRow("topic ending in /")
            << QStringList{"--mqtt", "mqtt://b", "--mqtt-topic", "site/"} << ""
            << "bad --mqtt-topic 'site/': a topic without + or #, not beginning or ending "
               "with /";
        QTest::newRow("empty prefix")
            << QStringList{"--mqtt", "mqtt://b", "--mqtt-discovery-prefix", ""} << ""
            << "bad --mqtt-discovery-prefix '': a topic without + or #, not beginning or "
               "ending with /";
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(QString, password);
        QFETCH(QString, result);
        QTemporaryDir folder;
        const QString file = folder.filePath("password");
        if (!password.isEmpty()) {
            QFile write(file);
            QVERIFY(write.open(QIODevice::WriteOnly));
            write.write(password.toUtf8());
        }
        cli::Arguments arguments;
        for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
            arguments.options[args[i].mid(2).toStdString()].push_back(
                args[i + 1] == "FILE" ? file.toStdString() : args[i + 1].toStdString());
        }
        const auto read = cli::ReadMqttOptions(arguments);
        QString shown;
        if (const auto* error = std::get_if<std::string>(&read)) {
            shown = QString::fromStdString(*error).replace(file, "FILE");
        } else if (const auto& settings = std::get<0>(read)) {
            const auto& pw = settings->endpoint.password;
            shown = QStringLiteral("topic %1 prefix %2 password %3")
                        .arg(QString::fromStdString(settings->baseTopic.value_or("-")),
                             QString::fromStdString(settings->discoveryPrefix),
                             pw ? "'" + QString::fromStdString(*pw) + "'" : QString("-"));
        } else {
            shown = "none";
        }
        QCOMPARE(shown, result);
    }

    void topics_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("device");
        QTest::newRow("device") << "/dev/ttyUSB0"
                                << "ht5530k/ttyUSB0"
                                << "ht5530k_ttyUSB0_7";
        QTest::newRow("by-id") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
                               << "ht5530k/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
                               << "ht5530k_usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0_7";
        QTest::newRow("comm.set") << "COM4"
                                  << "ht5530k/COM4"
                                  << "ht5530k_COM4_7";
        QTest::newRow("wildcards and space") << "/tmp/bus #2+ a"
                                             << "ht5530k/bus__2__a"
                                             << "ht5530k_bus__2__a_7";
        QTest::newRow("dots kept in the topic") << "./link.0"
                                                << "ht5530k/link.0"
                                                << "ht5530k_link_0_7";
    }
    void topics() {
        QFETCH(QString, port);
        QFETCH(QString, base);
        QFETCH(QString, device);
        const std::string topic = cli::DefaultBaseTopic(port.toStdString());
        QCOMPARE(QString::fromStdString(topic), base);
        QCOMPARE(QString::fromStdString(cli::DeviceId(topic, 7)), device);
        QCOMPARE(QString::fromStdString(cli::StateTopic(topic, 7)), base + "/7/state");
        QCOMPARE(QString::fromStdString(cli::AvailabilityTopic(topic, 7)),
                 base + "/7/availability");
        QCOMPARE(QString::fromStdString(cli::StatusTopic(topic)), base + "/status");
    }

    // Each sensor of a named module reading both registers, and of an
    // unnamed one reading only the humidity.
    void discovery_data() {
        QTest::addColumn<int>("registers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("deviceName");
        QTest::newRow("named, both registers") << 2 << "Boiler \"room\""
                                               << "Boiler \"room\"";
        QTest::newRow("unnamed, humidity only") << 1 << ""
                                                << "HT5530K 3";
    }
    void discovery() {
        QFETCH(int, registers);
        QFETCH(QString, name);
        QFETCH(QString, deviceName);
        const std::string text = name.toStdString();
        const cli::DiscoveredModule module{"ha", "site/bus 1", 3, text, "/dev/ttyUSB0", registers};
        const std::vector<cli::MqttMessage> messages = cli::DiscoveryMessages(module);
        QCOMPARE(messages.size(), std::size_t{2});
        struct Expected {
            const char* key;
            const char* unit;
        };
        const Expected expected[] = {{"humidity", "%"}, {"temperature", "°C"}};
        for (std::size_t i = 0; i < 2; ++i) {
            const QString key = QString::fromLatin1(expected[i].key);
            QCOMPARE(QString::fromStdString(messages[i].topic),
                     "ha/sensor/site_bus_1_3/" + key + "/config");
            if (i == 1 && registers == 1) {
                QVERIFY(messages[i].payload.empty()); // removes an earlier sensor
                continue;
            }
            const QJsonObject config = Json(messages[i].payload);
            QCOMPARE(config["unique_id"].toString(), "site_bus_1_3_" + key);
            QCOMPARE(config["state_topic"].toString(), QString("site/bus 1/3/state"));
            QCOMPARE(config["value_template"].toString(), "{{ value_json." + key + " }}");
            QCOMPARE(config["device_class"].toString(), key);
            QCOMPARE(config["unit_of_measurement"].toString(), QString::fromUtf8(expected[i].unit));
            QCOMPARE(config["state_class"].toString(), QString("measurement"));
            QCOMPARE(config["availability_mode"].toString(), QString("all"));
            const QJsonArray availability = config["availability"].toArray();
            QCOMPARE(availability.size(), 2);
            QCOMPARE(availability[0].toObject()["topic"].toString(),
                     QString("site/bus 1/3/availability"));
            QCOMPARE(availability[1].toObject()["topic"].toString(), QString("site/bus 1/status"));
            const QJsonObject device = config["device"].toObject();
            QCOMPARE(device["identifiers"].toArray(), QJsonArray{"site_bus_1_3"});
            QCOMPARE(device["name"].toString(), deviceName);
            QCOMPARE(device["model"].toString(), QString("HT5530K"));
            QCOMPARE(device["hw_version"].toString(), QString("address 3 on /dev/ttyUSB0"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliMqttParts)
#include "test_cli_mqtt_parts.moc"
