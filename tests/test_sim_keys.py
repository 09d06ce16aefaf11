"""The simulated device refuses scripting keys it does not read, so that a mistyped key in a test
fails loudly instead of leaving the device at its default."""

import pytest

import ZelSimControl as sim

UNKNOWN = ["frame.widht", "CDepthStream::GetFrames", "CZelSensorExt::Nothing", "", "stream.fps "]


@pytest.fixture(autouse=True)
def _clean():
    sim.reset()
    yield
    sim.reset()


@pytest.mark.parametrize("key", UNKNOWN)
@pytest.mark.parametrize(
    "script",
    [
        pytest.param(lambda key: sim.set_value(key, 1), id="set_value"),
        pytest.param(lambda key: sim.clear_value(key), id="clear_value"),
        pytest.param(lambda key: sim.fail(key, 0x05000001, "refused"), id="fail"),
        pytest.param(lambda key: sim.fail(key, 0x05000001, "refused", 0), id="fail-none"),
        pytest.param(lambda key: sim.empty(key), id="empty"),
    ],
)
def test_unknown_key_raises_naming_it(script, key):
    with pytest.raises(ValueError) as raised:
        script(key)
    assert repr(key) in str(raised.value)


@pytest.mark.parametrize(
    "kind, key",
    [
        ("value", "frame.Timestamp"),
        ("value", "histogram.region63"),
        ("value", "CZelSensorExt::GetVersion.delay_ms"),
        ("value", "CStereoImageStream::State.state"),
        ("op", "CPointCloudStream::SetBlobParams"),
        ("op", "CImageStream::Start(flag)"),
        ("op", "CZelSensorExt::InjectTrackingImage2FeaturesTrackingStream"),
        ("op", "CInjectionStream::CreateFrame"),
    ],
)
def test_documented_keys_are_known(kind, key):
    """Keys the stand-in documents but this suite may not script elsewhere are accepted."""
    if kind == "value":
        sim.set_value(key, 1)
        sim.clear_value(key)
    else:
        sim.fail(key, 0x05000001, "refused")
        sim.empty(key)
