"""The canyon levels of the campaign."""

from level_kit import *  # noqa: F401,F403

THEME = "dusk"

LEVELS = {
}
