"""The winter levels of the campaign."""

from level_kit import *  # noqa: F401,F403

THEME = "winter"

LEVELS = {
}
